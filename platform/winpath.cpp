#include "platform/winpath.h"

#include "platform/filesystem.h"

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

bool renameStaysInDirectory(const QString& oldPath, const QString& newPath) {
    return !namePartView(oldPath).isEmpty() &&
           directoryPartView(oldPath) == directoryPartView(newPath) &&
           isValidEntryName(namePartView(newPath));
}

namespace {

class PlainEntryBatch : public EntryBatch {
  public:
    explicit PlainEntryBatch(FileSystem& fs) : fs_(fs) {}
    std::optional<EntryState> entryState(const QString& path) override {
        return fs_.entryState(path);
    }
    bool setLastWriteTime(const QString& path, qint64 msecs, quint64) override {
        return fs_.setLastWriteTime(path, msecs);
    }
    std::optional<EntryIdentity> identity(const QString& path) override {
        return fs_.identity(path);
    }
    bool setLastWriteTimeExact(const QString& path, qint64 msecs, qint32 nanos) override {
        return fs_.setLastWriteTimeExact(path, msecs, nanos);
    }

  private:
    FileSystem& fs_;
};

}  // namespace

std::unique_ptr<EntryBatch> FileSystem::entryBatch() {
    return std::make_unique<PlainEntryBatch>(*this);
}

}  // namespace nw
