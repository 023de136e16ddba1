#pragma once
// The name a taken new name gets instead: " (2)", " (3)", … before its
// extension, as file managers number a copy.
#include <QString>
#include <QStringView>

namespace nw {

// name with " (number)" before its extension. The extension starts at the
// last full stop that is not the name's first character: "a.tar.gz" becomes
// "a.tar (2).gz", "README" becomes "README (2)", and ".bashrc", a hidden
// name with no extension, becomes ".bashrc (2)".
QString numberedName(QStringView name, int number);

}  // namespace nw
