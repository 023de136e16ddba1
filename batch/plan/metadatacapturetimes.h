#pragma once
// Capture times from the files' own metadata, through one cache, so a
// preview planned again and again reads each file once.
#include "batch/plan/capturetimes.h"
#include "platform/filesystem.h"

#include <memory>

namespace nw {

class MetadataCaptureTimes : public CaptureTimes {
  public:
    // fs must outlive this object and answer hostPath from any thread.
    explicit MetadataCaptureTimes(const FileSystem& fs, std::shared_ptr<CaptureTimeCache> cache =
                                                            std::make_shared<CaptureTimeCache>());

    // nullopt where the file system has no host path for it (one kept in
    // memory) or the file has no readable capture time.
    std::optional<CaptureTime> of(const QString& path) override;

    CaptureTimeCache& cache() { return *cache_; }

  private:
    const FileSystem& fs_;
    std::shared_ptr<CaptureTimeCache> cache_;
};

}  // namespace nw
