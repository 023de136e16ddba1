#pragma once
// The window's capture times: each file's own metadata, read through one
// cache for the whole session, so a preview planned again reads no file
// twice.
#include "batch/plan/capturetimes.h"
#include "platform/filesystem.h"

namespace nw {

class FileCaptureTimes : public CaptureTimes {
  public:
    explicit FileCaptureTimes(FileSystem& fs) : fs_(fs) {}
    std::optional<CaptureTime> of(const QString& path) override;

  private:
    FileSystem& fs_;
    CaptureTimeCache cache_;
};

}  // namespace nw
