// The POSIX file system's drives, start directory and host paths, and the
// mount table the other parts consult. The rest lives by seam:
// posixdirectory.cpp (reading directories), posixrename.cpp (the rename
// that never replaces), posixtimes.cpp (states, times and identities).
#include "platform/posixfilesystem.h"

#include "platform/posixinternal.h"

#include <QFile>

#include <sys/sysmacros.h>
#include <unistd.h>
#include <cstdlib>

namespace nw {

// Parses the kernel's text line by line and skips lines that lack the expected parts, so one odd
// line does not cost the rest. An unreadable table gives the same empty list as one with no usable
// lines.
std::vector<MountEntry> readMountTable() {
    std::vector<MountEntry> mounts;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return mounts;
    // "id parent major:minor root mountpoint options... - type source options"
    for (const QByteArray& line : table.readAll().split('\n')) {
        // The number of optional fields before the separator varies, so the type is found from the
        // separator and not by counting fields.
        const qsizetype dash = line.indexOf(" - ");
        if (dash < 0)
            continue;
        const QList<QByteArray> fields = line.left(dash).split(' ');
        if (fields.size() < 3)
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        // The separator is three characters long: with dash at 40 and type "ext4", the type starts
        // at 43, typeEnd is 47 and the length is 47 - 40 - 3 = 4.
        const qsizetype typeEnd = line.indexOf(' ', dash + 3);
        if (numbers.size() != 2 || typeEnd < 0)
            continue;
        mounts.push_back({makedev(numbers[0].toUInt(), numbers[1].toUInt()),
                          line.mid(dash + 3, typeEnd - dash - 3)});
    }
    return mounts;
}

PosixFileSystem::PosixFileSystem(DriveTable table, std::shared_ptr<HostCalls> calls)
    : table_(std::move(table)), calls_(std::move(calls)) {}

std::vector<Drive> PosixFileSystem::drives() const {
    std::vector<Drive> result;
    for (const DriveMapping& d : table_.drives())
        result.push_back({d.letter, d.type});
    return result;
}

bool PosixFileSystem::setStartDirectory(const QByteArray& hostDir) {
    std::optional<QString> path = table_.fromHost(hostDir);
    if (!path)
        return false;
    startDirectory_ = std::move(path);
    return true;
}

// A directory set by setStartDirectory wins, then the working directory if a drive reaches it,
// then "C:".
QString PosixFileSystem::startDirectory() const {
    if (startDirectory_)
        return *startDirectory_;
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return QStringLiteral("C:");
    const std::optional<QString> path = table_.fromHost(QByteArray(cwd));
    // getcwd allocated this buffer; QByteArray has already copied it, so it can go before path is
    // used.
    std::free(cwd);
    return path.value_or(QStringLiteral("C:"));
}

// Counts bytes of the mapped host path without the terminating NUL; 0 means no mapping.
qsizetype PosixFileSystem::pathBytes(const QString& path) const {
    const std::optional<QByteArray> host = table_.toHost(path);
    return host ? host->size() : 0;
}

std::optional<QString> PosixFileSystem::hostDirectory(const QString& dir) const {
    const std::optional<QByteArray> host = table_.toHost(dir);
    if (!host)
        return std::nullopt;
    // This is QFile's decoding, not the one in namecodec.h.
    return QFile::decodeName(*host);
}

std::optional<QByteArray> PosixFileSystem::hostPath(const QString& path) const {
    return table_.toHost(path);
}

}  // namespace nw
