#include "platform/winpath.h"

namespace nw {

qsizetype lastBackslash(const QString& path) {
    return path.lastIndexOf(u'\\');
}

QString directoryPart(const QString& path) {
    return path.left(lastBackslash(path) + 1);
}

QString namePart(const QString& path) {
    return path.mid(lastBackslash(path) + 1);
}

QStringView directoryPartView(QStringView path) {
    return path.left(path.lastIndexOf(u'\\') + 1);
}

QStringView namePartView(QStringView path) {
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

bool isValidEntryName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Any name a directory can hold, so that undo can give back a name with
    // a line break; batches refuse to make such names themselves.
    for (QChar c : name) {
        if (c == u'\\' || c == u'/' || c.unicode() == 0)
            return false;
    }
    return true;
}

bool hasDriveLetter(const QString& path) {
    if (path.size() < 2 || path[1] != u':')
        return false;
    const char16_t letter = path[0].unicode();
    const bool isLetter = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
    return isLetter && (path.size() == 2 || path[2] == u'\\');
}

}  // namespace nw
