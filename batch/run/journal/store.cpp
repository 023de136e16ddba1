/*
 * Keeps the journals as text files in one folder, which works as a stack: the time stamp in a name
 * gives the order, and the name's ending or the last lines tell how far a batch got. create puts a
 * new journal on disk and hands out its open descriptor; markUndone later renames it or, failing
 * that, appends a mark. list looks at the folder afresh on each call, and nextUndo, nextRedo and
 * prune work from its newest-first order, so no state has to be kept in step with the disk.
 */
#include "batch/run/journal/store.h"

#include "batch/run/journal/format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace nw {

namespace {

const QString kUndoneSuffix = QStringLiteral("-undone.txt");

}  // namespace

// write may take only part of the data or be interrupted by a signal, so it goes on from where the
// last call stopped. False can leave a part of the data written.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

namespace {

// A new file's entry lives in its folder, so syncing the file alone does not make its name last
// through a crash.
bool syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The last lines of a journal tell whether it is complete and undone.
JournalInfo inspect(const QString& file) {
    JournalInfo info;
    info.file = file;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    const qint64 size = f.size();
    // Both marks with their line ends take 18 bytes, so 64 hold them however long the journal is.
    f.seek(std::max<qint64>(0, size - 64));
    // The line end put in front lets a mark match even where the part read begins with it.
    const QByteArray tail = '\n' + f.readAll();
    // Taken back: renamed (needs no room on a full disk), or, in older
    // journals and where the rename failed, marked on the last line.
    info.undone =
        file.endsWith(kUndoneSuffix) || tail.endsWith('\n' + QByteArray(kUndoneMark) + '\n');
    // Searched for anywhere in the tail, since an undone mark may follow it.
    info.complete = tail.contains('\n' + QByteArray(kCompleteMark) + '\n');
    return info;
}

}  // namespace

// A name that cannot change comes back as it is; callers compare the two to see whether there is
// anything to rename.
QString undoneJournalName(const QString& file) {
    if (file.endsWith(kUndoneSuffix) || !file.endsWith(QStringLiteral(".txt")))
        return file;
    return file.chopped(4) + kUndoneSuffix;
}

QString plainJournalName(const QString& file) {
    if (!file.endsWith(kUndoneSuffix))
        return file;
    return file.chopped(kUndoneSuffix.size()) + QStringLiteral(".txt");
}

// The end is the file's last write, which renaming it to its undone name does not alter. 5 s and
// 20 ns give 5000000020.
std::optional<qint64> journalEndNanos(const QString& file) {
    if (!inspect(file).complete)
        return std::nullopt;
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool markUndone(const QString& file) {
    const QString undone = undoneJournalName(file);
    if (undone != file &&
        ::renameat2(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD,
                    QFile::encodeName(undone).constData(), RENAME_NOREPLACE) == 0) {
        syncFolder(QFile::encodeName(QFileInfo(file).absolutePath()));
        return true;
    }
    return appendMark(file, kUndoneMark);
}

// The added ending takes the file out of the pattern list looks for. The old name comes back when
// the rename fails, and journalSetAsideMessage tells the two cases apart by that ending.
QString setJournalAside(const QString& file) {
    const QString aside = file + QStringLiteral(".defekt");
    if (::renameat2(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD,
                    QFile::encodeName(aside).constData(), RENAME_NOREPLACE) != 0)
        return file;
    return aside;
}

QString journalSetAsideMessage(const QString& asideFile) {
    if (!asideFile.endsWith(QStringLiteral(".defekt")))
        return QStringLiteral("Journal %1 ist unlesbar und l\u00e4sst sich nicht beiseitelegen!")
            .arg(asideFile);
    return QStringLiteral("Journal unlesbar, beiseitegelegt als %1!")
        .arg(QFileInfo(asideFile).fileName());
}

// A journal with a sound head but no usable record counts as unreadable too.
bool journalReadable(const QString& file) {
    const std::optional<JournalContent> content = readJournal(file);
    return content && !content->empty();
}

bool appendMark(const QString& file, const char* mark) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    // After a crash the last line may lack its end: start a line of its own.
    const QByteArray line = '\n' + QByteArray(mark) + '\n';
    const bool ok = writeAll(fd, line.constData(), line.size());
    ::close(fd);
    return ok;
}

QString defaultJournalFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path counts as unset, as the XDG rules ask.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/namwandel");
}

JournalStore::JournalStore(QString folder, int keep) : folder_(std::move(folder)), keep_(keep) {}

std::vector<JournalInfo> JournalStore::list() const {
    QDir dir(folder_);
    QStringList names = dir.entryList({QStringLiteral("journal-*.txt")}, QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    std::vector<JournalInfo> out;
    for (const QString& n : names)
        out.push_back(inspect(dir.filePath(n)));
    return out;
}

// The oldest of the undone journals above the newest one still applied: with A applied and B and C
// undone after it, B comes first, then C.
std::optional<JournalInfo> JournalStore::nextRedo() const {
    std::optional<JournalInfo> found;
    for (const JournalInfo& j : list()) {
        if (!j.undone)
            break;
        found = j;
    }
    return found;
}

std::optional<JournalInfo> JournalStore::nextUndo() const {
    for (const JournalInfo& j : list()) {
        if (!j.undone)
            return j;
    }
    return std::nullopt;
}

bool JournalStore::lastBatchUnfinished() const {
    const std::optional<JournalInfo> j = nextUndo();
    return j && !j->complete;
}

void JournalStore::prune() const {
    const std::vector<JournalInfo> all = list();
    // With keep 3 and five journals, indexes 3 and 4 go, the two oldest; undone ones count as
    // well.
    for (size_t i = size_t(std::max(keep_, 0)); i < all.size(); ++i)
        QFile::remove(all[i].file);
}

// Returns a descriptor the caller must close, open for appending, with text already synced to
// disk; on failure -1 and an empty file name. A wanted name is tried once and never replaces a
// file.
int JournalStore::create(const QString& wanted, const QByteArray& text, QString& file) const {
    file.clear();
    const bool existed = QDir(folder_).exists();
    if (!QDir().mkpath(folder_))
        return -1;
    const QByteArray stateFolder = QFile::encodeName(folder_);
    if (!existed && !syncFolder(QFile::encodeName(QFileInfo(folder_).absolutePath())))
        return -1;
    // Names sort in the order the journals were made.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    int fd = -1;
    for (int n = 0; n < 1000 && fd < 0; ++n) {
        // Journals made in the same millisecond differ by the number: when 000 is taken, O_EXCL
        // fails with EEXIST and 001 is tried.
        file = !wanted.isEmpty() ? wanted
                                 : folder_ + QStringLiteral("/journal-%1-%2.txt")
                                                 .arg(stamp)
                                                 .arg(n, 3, 10, QLatin1Char('0'));
        fd = ::open(QFile::encodeName(file).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || !wanted.isEmpty())) {
            file.clear();
            return -1;
        }
    }
    if (fd < 0) {
        file.clear();
        return -1;
    }
    const bool ok =
        writeAll(fd, text.constData(), text.size()) && ::fsync(fd) == 0 && syncFolder(stateFolder);
    if (!ok) {
        ::close(fd);
        QFile::remove(file);
        file.clear();
        return -1;
    }
    // Only once the new journal is on disk, so a failed create costs no older one.
    prune();
    return fd;
}

}  // namespace nw
