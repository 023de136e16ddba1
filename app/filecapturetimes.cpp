#include "app/filecapturetimes.h"

#include "platform/winpath.h"

namespace nw {

std::optional<CaptureTime> FileCaptureTimes::of(const QString& path) {
    // A file system kept in memory has no host files, and no capture times.
    std::optional<QString> host = fs_.hostDirectory(directoryPart(path));
    if (!host) {
        return std::nullopt;
    }
    if (!host->endsWith(QLatin1Char('/'))) {
        *host += QLatin1Char('/');
    }
    return cache_.get(*host + namePart(path));
}

}  // namespace nw
