/*
 * Builds the failed-rename text, the path unchanged after a blank line.
 */
#include "batch/run/reporter.h"

namespace nw {

QString renameErrorText(const QString& oldPath) {
    return QStringLiteral("Error renaming file!\r\n\r\n") + oldPath;
}

}  // namespace nw
