/*
 * Supplies the check made before a rename and the default batch, which hands its calls straight to
 * the FileSystem that created it and remembers nothing between them.
 */
#include "platform/filesystem.h"

#include "platform/winpath.h"

namespace nw {

// The old name need only be non-empty, so an entry whose present name is not valid can still be
// given a valid one.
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
    // The expected id is ignored: the entry is looked up by path.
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
    // Not owned, so the file system must outlive the batch.
    FileSystem& fs_;
};

}  // namespace

std::unique_ptr<EntryBatch> FileSystem::entryBatch() {
    return std::make_unique<PlainEntryBatch>(*this);
}

}  // namespace nw
