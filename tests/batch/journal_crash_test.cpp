// A batch killed in the middle, then undone: every name, content and time
// is as before.
#include "batch/run/journal/redo.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"
#include "common/recordingreporter.h"
#include "platform/posixfilesystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace nw {
namespace {

// A third of this, 20000 / 3 = 6666, goes to the child and is also the number of entries undo must
// restore.
constexpr int kFiles = 20000;

struct FileState {
    QByteArray content;
    qint64 mtimeNs = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// Reads one folder level, hidden files included, so a leftover file under a hidden name makes two
// results differ. A file that cannot be read still gets its entry, with empty content.
std::map<QByteArray, FileState> look(const QByteArray& root) {
    std::map<QByteArray, FileState> out;
    const QStringList names = QDir(QFile::decodeName(root)).entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : names) {
        const QByteArray host = root + '/' + QFile::encodeName(n);
        QFile f(QFile::decodeName(host));
        FileState s;
        if (f.open(QIODevice::ReadOnly))
            s.content = f.readAll();
        struct stat st;
        if (::stat(host.constData(), &st) == 0)
            s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        out[QFile::encodeName(n)] = s;
    }
    return out;
}

// The ASSERT macros return only from the function they stand in, so a fatal failure in one mode
// still lets the loop reach the next.
void killedThenUndone(const QString& mode);

// A renumbering (its plan journaled whole) and new names (journaled in
// parts just ahead of the renames).
TEST(JournalCrash, KilledInTheMiddleThenUndone) {
    for (const char* mode : {"chain", "parts"}) {
        SCOPED_TRACE(mode);
        killedThenUndone(QString::fromLatin1(mode));
    }
}

void killedThenUndone(const QString& mode) {
    QTemporaryDir folder;
    // Kept apart from the renamed files, so that journals never show up in look(root).
    QTemporaryDir state;
    const QByteArray root = QFile::encodeName(folder.path());
    char path[4096];
    for (int i = 1; i <= kFiles; ++i) {
        std::snprintf(path, sizeof path, "%s/%05d", root.constData(), i);
        const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray content = QByteArray::number(i);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        // Set after the write, which would move the time again. File 7 gets 1500000007 s and 7000
        // ns; the largest fraction, 20000 * 1000 ns, stays below one second.
        const timespec times[2] = {{0, UTIME_OMIT}, {1'500'000'000 + i, i * 1000}};
        ::futimens(fd, times);
        ::close(fd);
    }
    const auto before = look(root);
    ASSERT_EQ(before.size(), size_t(kFiles));

    QProcess child;
    child.start(QStringLiteral(NW_CRASH_CHILD),
                {folder.path(), state.path(), QString::number(kFiles / 3), mode});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Death by a signal is required: a child that ends normally, even with an error code, fails
    // here.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_NE(look(root), before) << "the batch must have changed something";

    const JournalStore store(state.path());
    EXPECT_TRUE(store.lastBatchUnfinished());
    PosixFileSystem fs(DriveTable({{u'D', DriveType::Fixed, root}}));
    test::RecordingReporter reporter;
    const UndoResult undo = undoLatest(fs, store, reporter);
    EXPECT_TRUE(undo.message.isEmpty()) << undo.message.toStdString();
    // Entries journaled ahead but not yet renamed at the kill must not count as restored.
    EXPECT_EQ(undo.restored, kFiles / 3);
    EXPECT_TRUE(look(root) == before);
    EXPECT_FALSE(store.lastBatchUnfinished());
}

}  // namespace
}  // namespace nw
