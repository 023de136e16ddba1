#pragma once
// The drive and directory tree as plain data: which top nodes there are, the
// pictures they show, the children a node gets when it is opened, the path a
// node stands for, and the texts and directories a change of the chosen node
// produces. The window maps this onto its item model.
#include "platform/filesystem.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nw {

// Indices into the tree's image list.
enum TreePicture : int {
    PictureClosedFolder = 0,
    PictureHardDisk = 1,
    PictureCdRom = 2,
    PictureNetwork = 3,
    PictureRemovable = 4,
    PictureOpenFolder = 5,
};

struct DriveNode {
    QString text;  // "E:"
    int picture = PictureHardDisk;
};

// The picture of a drive's top node; none for a type that gets no node.
std::optional<int> DrivePicture(DriveType type);

// The top nodes, letters A to Z in order, one per drive whose type gets a node.
std::vector<DriveNode> DriveTreeNodes(const FileSystem& fs);

// The path of a node from its labels, top node first: {"D:", "Daten",
// "Fotos"} gives "D:\Daten\Fotos\", {"E:"} gives "E:\"; no labels (no node)
// give an empty path.
QString NodePath(const QStringList& labelsFromTop);

// The labels of the children a node gets when it is opened: the directories
// of nodePath + "*.*" asked with the mask 16 (so neither hidden nor system
// ones), in enumeration order, without "." and "..". Names that merely begin
// with a full stop stay. A directory that cannot be read gives none.
QStringList SubdirectoryNodeLabels(FileSystem& fs, const QString& nodePath);

// "Dateiauswahl (" + nodePath + ")".
QString FrameCaption(const QString& nodePath);
// The caption naming a directory the file list shows, for bringing the
// caption back after a failed change: "E:\" or "E:" give "Dateiauswahl (E:\)",
// "D:\Daten" gives "Dateiauswahl (D:\Daten\)".
QString FrameCaptionForDirectory(const QString& directory);

// The directory the file list is pointed at for a current directory: a drive
// alone ("E:") becomes its root "E:\", anything else stays. Empty stays empty
// (the file list is then left as it is).
QString FileListDirectoryFor(const QString& currentDirectory);

// Whether two directories are the same for the file list: compared exactly
// but for the drive letter's case and a trailing backslash. Names differing
// in case alone are different directories on this file system.
bool SameDirectory(const QString& a, const QString& b);

// The directory selections and walks work on: the current directory, or,
// before a node has been chosen, the directory the file list shows (without
// a trailing backslash, so a root reads "E:"). Paths built from it name the
// entries the user sees.
QString EffectiveDirectory(const QString& currentDirectory, const QString& fileListDirectory);

}  // namespace nw
