/*
 * Turns drives and directory paths into the strings and node values a tree view shows, keeping no
 * state between calls. Labels joined by NodePath give a path ending in a backslash, which
 * SubdirectoryNodeLabels extends with a search pattern and FrameCaption puts into the title. The
 * last functions reconcile directories spelled with and without that backslash.
 */
#include "selection/drivetree.h"

#include "platform/enumeration.h"

#include <algorithm>

namespace nw {

std::optional<int> DrivePicture(DriveType type) {
    switch (type) {
        case DriveType::Removable:
            return PictureRemovable;
        case DriveType::Fixed:
        case DriveType::RamDisk:
            return PictureHardDisk;
        case DriveType::Remote:
            return PictureNetwork;
        case DriveType::CdRom:
            return PictureCdRom;
        case DriveType::Unknown:
        case DriveType::NoRootDir:
            break;
    }
    return std::nullopt;
}

std::vector<DriveNode> DriveTreeNodes(const FileSystem& fs) {
    std::vector<Drive> drives = fs.drives();
    // Brings equal letters together for the duplicate check below; being stable, it leaves drives
    // sharing a letter in the order the file system gave.
    std::stable_sort(drives.begin(), drives.end(),
                     [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    std::vector<DriveNode> nodes;
    for (const Drive& d : drives) {
        if (d.letter < QLatin1Char('A') || d.letter > QLatin1Char('Z'))
            continue;
        // Compares with the last node added, not the last drive seen: if E: comes first as Unknown
        // and then as Fixed, the second still gets the node.
        if (!nodes.empty() && nodes.back().text[0] == d.letter)
            continue;  // one node per letter
        if (const std::optional<int> picture = DrivePicture(d.type))
            nodes.push_back({QString(d.letter) + QLatin1Char(':'), *picture});
    }
    return nodes;
}

QString NodePath(const QStringList& labelsFromTop) {
    if (labelsFromTop.isEmpty())
        return {};
    return labelsFromTop.join(QLatin1Char('\\')) + QLatin1Char('\\');
}

QStringList SubdirectoryNodeLabels(FileSystem& fs, const QString& nodePath) {
    QStringList labels;
    if (nodePath.isEmpty())
        return labels;
    // The pattern is appended directly, so nodePath must end in a backslash: "D:\Daten" would
    // search for "D:\Daten*.*".
    EnumerateEntries walk(fs, nodePath + QStringLiteral("*.*"), AttrDirectory);
    DirEntry entry;
    while (walk.next(entry)) {
        if ((entry.attributes & AttrDirectory) && entry.name != u"." && entry.name != u"..")
            labels.append(entry.name);
    }
    return labels;
}

QString FrameCaption(const QString& nodePath) {
    return QStringLiteral("Dateiauswahl (") + nodePath + QLatin1Char(')');
}

QString FrameCaptionForDirectory(const QString& directory) {
    QString path = directory;
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    return FrameCaption(path);
}

namespace {

bool isDriveAlone(const QString& dir) {
    return dir.size() == 2 && dir[1] == QLatin1Char(':');
}

// Drops one backslash at most. The view borrows dir's characters, so dir must outlive it.
QStringView withoutTrailingBackslash(const QString& dir) {
    QStringView v(dir);
    if (v.endsWith(QLatin1Char('\\')))
        v.chop(1);
    return v;
}

}  // namespace

QString FileListDirectoryFor(const QString& currentDirectory) {
    if (isDriveAlone(currentDirectory))
        return currentDirectory + QLatin1Char('\\');
    return currentDirectory;
}

bool SameDirectory(const QString& a, const QString& b) {
    const QStringView x = withoutTrailingBackslash(a);
    const QStringView y = withoutTrailingBackslash(b);
    // The drive letter may differ in case; the names below it are told apart
    // by case, as the file system does ("A" and "a" can stand side by side).
    if (x.size() < 2 || y.size() < 2 || x.size() != y.size())
        return x == y;
    // Both lengths are equal and at least two here. "d:\Daten\" and "D:\Daten" both come down to
    // eight characters and match; "D:\daten" differs after the drive.
    return x.left(2).compare(y.left(2), Qt::CaseInsensitive) == 0 && x.mid(2) == y.mid(2);
}

QString EffectiveDirectory(const QString& currentDirectory, const QString& fileListDirectory) {
    if (!currentDirectory.isEmpty())
        return currentDirectory;
    return withoutTrailingBackslash(fileListDirectory).toString();
}

}  // namespace nw
