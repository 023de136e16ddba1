#pragma once
// The names a rename may give.
#include <QStringView>

namespace nw {

// Why a name cannot be given at all: empty, "." or "..", a separator, a
// control character (below 32, or DEL), a code unit no name on disk can carry, or more than
// 255 bytes on disk. False when the name is fine.
bool isInvalidNewName(QStringView name);

}  // namespace nw
