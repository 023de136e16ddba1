#pragma once
// Where a plan learns when a photo was taken. The window hands the files'
// own metadata (read through one cache for the whole session); tests hand a
// table. Plans ask from their worker threads, so an implementation must
// answer from any thread.
#include "photo/capturetime.h"

#include <QString>
#include <optional>

namespace nw {

class CaptureTimes {
  public:
    virtual ~CaptureTimes() = default;
    // The capture time of the file at path (a drive-letter path of the
    // program); nullopt where it has none or cannot be read.
    virtual std::optional<CaptureTime> of(const QString& path) = 0;
};

}  // namespace nw
