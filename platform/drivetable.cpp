/*
 * Translates between paths with a drive letter and host paths, using a table of mount roots. The
 * table is filled from the system's mounts or from a given list, and its constructor brings
 * letters and roots into the one form the lookups rely on. Towards the host, the letter picks the
 * root and the remaining names are encoded and appended. On the way back, the longest root
 * containing the path picks the letter. Both directions resolve "." and ".." in the text and give
 * nullopt for a name the other side would split in two.
 */
#include "platform/drivetable.h"

#include "platform/namecodec.h"
#include "platform/winpath.h"

#include <QFile>
#include <algorithm>

namespace nw {

namespace {

// Mount tables write space, tab, newline and backslash in names as \ooo.
QByteArray unescapeMountField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            // A first digit of at most 3 keeps the value within one byte: \040 gives 0, 4, 0, so
            // 32, a space. Any other backslash is copied as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

bool isMediaMountPoint(const QByteArray& mountPoint) {
    if (mountPoint == "/mnt")
        return true;
    for (const char* prefix : {"/media/", "/run/media/", "/mnt/"}) {
        const QByteArray p(prefix);
        if (mountPoint.size() > p.size() && mountPoint.startsWith(p))
            return true;
    }
    return false;
}

QChar upperLetter(QChar c) {
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - u'a' + u'A') : c;
}

// The root without a trailing slash, "/" for the file system root.
QByteArray trimmedRoot(QByteArray root) {
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    return root;
}

}  // namespace

DriveTable::DriveTable(std::vector<DriveMapping> drives) : drives_(std::move(drives)) {
    // find compares against an upper-case letter and fromHost expects the slash right after the
    // root, so both forms are settled here.
    for (DriveMapping& d : drives_) {
        d.letter = upperLetter(d.letter);
        d.hostRoot = trimmedRoot(d.hostRoot);
    }
    // Stable, so of two entries with the same letter the one given first stays first, and find
    // returns it.
    std::stable_sort(
        drives_.begin(), drives_.end(),
        [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
}

DriveTable DriveTable::fromSystem() {
    QFile file(QStringLiteral("/proc/self/mounts"));
    QByteArray text;
    // A table that cannot be opened leaves text empty, which still yields C: on "/".
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    return fromMountTable(text);
}

DriveTable DriveTable::fromMountTable(const QByteArray& mounts) {
    std::vector<DriveMapping> drives{{QChar(u'C'), DriveType::Fixed, QByteArray("/")}};
    char16_t nextLetter = u'D';
    for (const QByteArray& line : mounts.split('\n')) {
        // Split before unescaping: a space inside a mount point is still \040 here and cannot
        // break the field in two.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QByteArray mountPoint = trimmedRoot(unescapeMountField(fields[1]));
        if (!isMediaMountPoint(mountPoint))
            continue;
        const DriveType type = typeOfFileSystem(fields[2], unescapeMountField(fields[0]));
        auto same = std::find_if(drives.begin(), drives.end(),
                                 [&](const DriveMapping& d) { return d.hostRoot == mountPoint; });
        if (same != drives.end()) {
            same->type = type;  // a later mount hides the earlier one
            continue;
        }
        // D to Z makes 23 letters, given out in table order. The loop goes on after the last,
        // since a later line can still change the type of a root already listed.
        if (nextLetter > u'Z')
            continue;
        drives.push_back({QChar(nextLetter++), type, mountPoint});
    }
    return DriveTable(std::move(drives));
}

DriveType DriveTable::typeOfFileSystem(const QByteArray& fsType, const QByteArray& device) {
    Q_UNUSED(device);
    static const char* const cdRom[] = {"iso9660", "udf"};
    static const char* const remote[] = {"nfs",   "nfs4",       "cifs", "smb3",  "smbfs",
                                         "sshfs", "fuse.sshfs", "9p",   "davfs", "fuse.davfs2"};
    static const char* const ramDisk[] = {"tmpfs", "ramfs"};
    static const char* const removable[] = {"vfat", "exfat", "msdos", "fuseblk"};
    auto in = [&](const auto& list) {
        return std::any_of(std::begin(list), std::end(list),
                           [&](const char* name) { return fsType == name; });
    };
    if (in(cdRom))
        return DriveType::CdRom;
    if (in(remote))
        return DriveType::Remote;
    if (in(ramDisk))
        return DriveType::RamDisk;
    if (in(removable))
        return DriveType::Removable;
    return DriveType::Fixed;
}

const DriveMapping* DriveTable::find(QChar letter) const {
    const QChar upper = upperLetter(letter);
    for (const DriveMapping& d : drives_) {
        if (d.letter == upper)
            return &d;
    }
    return nullptr;
}

std::optional<QByteArray> DriveTable::toHost(const QString& path) const {
    if (!hasDriveLetter(path))
        return std::nullopt;
    const DriveMapping* drive = find(path[0]);
    if (!drive)
        return std::nullopt;

    std::vector<QByteArray> parts;
    if (path.size() > 3) {
        const QStringView rest = QStringView(path).mid(3);
        const QList<QStringView> names = rest.split(u'\\');
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QStringView name = names[i];
            // "D:\a\" ends in an empty name and passes; "D:\a\\b" has one in the middle and is
            // refused.
            if (name.isEmpty()) {
                if (i + 1 == names.size())
                    break;  // a trailing backslash
                return std::nullopt;
            }
            if (name == u".")
                continue;
            if (name == u"..") {
                // At the root there is nothing left to drop, so with D: on /mnt/usb, "D:\..\x"
                // gives /mnt/usb/x.
                if (!parts.empty())
                    parts.pop_back();
                continue;
            }
            if (name.contains(u'/'))
                return std::nullopt;
            QByteArray bytes;
            if (!encodeName(name.toString(), bytes))
                return std::nullopt;
            parts.push_back(std::move(bytes));
        }
    }

    QByteArray host = drive->hostRoot;
    for (const QByteArray& part : parts) {
        if (!host.endsWith('/'))
            host.append('/');
        host.append(part);
    }
    return host;
}

std::optional<QString> DriveTable::fromHost(const QByteArray& hostPath) const {
    if (!hostPath.startsWith('/'))
        return std::nullopt;
    const DriveMapping* best = nullptr;
    for (const DriveMapping& d : drives_) {
        const QByteArray& root = d.hostRoot;
        // The slash test keeps /mnt/usb2 out of /mnt/usb; its index is in range because an equal
        // path was accepted just before. "/" has its own case, as its slash belongs to the root.
        const bool under = root == "/" || hostPath == root ||
                           (hostPath.startsWith(root) && hostPath[root.size()] == '/');
        // Nested mounts go to the innermost: with /mnt on D: and /mnt/usb on E:, /mnt/usb/a
        // becomes "E:\a".
        if (under && (!best || root.size() > best->hostRoot.size()))
            best = &d;
    }
    if (!best)
        return std::nullopt;

    QString result = QString(best->letter) + u':';
    const QByteArray rest = best->hostRoot == "/" ? hostPath : hostPath.mid(best->hostRoot.size());
    for (const QByteArray& part : rest.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // With only "D:" left there is no backslash to find, so the letter survives any number
            // of "..".
            const qsizetype slash = result.lastIndexOf(u'\\');
            if (slash >= 0)
                result.truncate(slash);
            continue;
        }
        const QString name = decodeName(part);
        // Host names may contain a backslash, but in the result it would read as a separator.
        if (name.contains(u'\\'))
            return std::nullopt;
        result += u'\\';
        result += name;
    }
    // The root itself comes out as "D:", with no trailing backslash.
    return result;
}

bool DriveTable::isDriveRoot(const QString& path) {
    return hasDriveLetter(path) && path.size() <= 3;
}

}  // namespace nw
