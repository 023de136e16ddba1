#include "batch/plan/metadatacapturetimes.h"

#include "platform/namecodec.h"

namespace nw {

MetadataCaptureTimes::MetadataCaptureTimes(const FileSystem& fs,
                                           std::shared_ptr<CaptureTimeCache> cache)
    : fs_(fs), cache_(std::move(cache)) {}

std::optional<CaptureTime> MetadataCaptureTimes::of(const QString& path) {
    const std::optional<QByteArray> host = fs_.hostPath(path);
    if (!host)
        return std::nullopt;
    // The reader encodes its path back as names are encoded: decoded the
    // same way, every byte of the name comes back as it was.
    return cache_->get(decodeName(*host));
}

}  // namespace nw
