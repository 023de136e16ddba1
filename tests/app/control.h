#pragma once
// Tests reach the window's controls by their names in the window, as the
// accessibility layer and the state dump do, not through its members.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace nw::test {

// The control of this type and name inside the window; a missing one ends
// the test binary with its name, since every use would dereference it.
template <typename T>
T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s of the expected type in the window", name);
    }
    return found;
}

}  // namespace nw::test
