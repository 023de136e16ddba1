/*
 * Checks how a drive and folder tree is built and how its nodes turn into paths, captions and file
 * list directories. Drives and folders come from an in-memory file system, so their types,
 * attributes and order are set by each test. Labels joined from the top node down give a path
 * ending in a backslash, which serves both the caption and the lookup of child folders. The
 * directory functions also take paths without that backslash.
 */
#include "selection/drivetree.h"

#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

TEST(DriveTree, OneTopNodePerDriveWithItsPicture) {
    MemoryFileSystem fs;
    // Added out of letter order, with types that get no node in between.
    fs.addDrive(u'K', DriveType::Remote);
    fs.addDrive(u'A', DriveType::Removable);
    fs.addDrive(u'B', DriveType::Unknown);
    fs.addDrive(u'D', DriveType::Fixed);
    fs.addDrive(u'F', DriveType::NoRootDir);
    fs.addDrive(u'E', DriveType::Fixed);
    fs.addDrive(u'G', DriveType::CdRom);
    const std::vector<DriveNode> nodes = DriveTreeNodes(fs);
    QStringList texts;
    std::vector<int> pictures;
    for (const DriveNode& n : nodes) {
        texts << n.text;
        pictures.push_back(n.picture);
    }
    EXPECT_EQ(texts, (QStringList{u"A:"_s, u"D:"_s, u"E:"_s, u"G:"_s, u"K:"_s}));
    // Pictures run parallel to the texts: removable A: has 4, the fixed drives D: and E: have 1,
    // G: has 2 and K: has 3. B: and F: have no picture and therefore no node.
    EXPECT_EQ(pictures, (std::vector<int>{4, 1, 1, 2, 3}));
}

TEST(DriveTree, PicturesByDriveType) {
    const std::pair<DriveType, std::optional<int>> cases[] = {
        {DriveType::Unknown, std::nullopt},
        {DriveType::NoRootDir, std::nullopt},
        {DriveType::Removable, 4},
        {DriveType::Fixed, 1},
        {DriveType::Remote, 3},
        {DriveType::CdRom, 2},
        {DriveType::RamDisk, 1},
        {static_cast<DriveType>(7), std::nullopt},
    };
    for (const auto& [type, picture] : cases) {
        // A type without a picture gives an empty optional rather than a default number, also for
        // a value that is merely cast from 7.
        EXPECT_EQ(DrivePicture(type), picture) << int(type);
    }
}

TEST(DriveTree, NodePathAndCaptions) {
    struct Case {
        QStringList labels;
        QString path;
        QString caption;
    };
    const Case cases[] = {
        {{}, u""_s, u"Dateiauswahl ()"_s},
        {{u"E:"_s}, u"E:\\"_s, u"Dateiauswahl (E:\\)"_s},
        {{u"D:"_s, u"Daten"_s, u"Fotos"_s},
         u"D:\\Daten\\Fotos\\"_s,
         u"Dateiauswahl (D:\\Daten\\Fotos\\)"_s},
        // An edited label is used as it stands.
        {{u"D:"_s, u"neu bearbeitet"_s},
         u"D:\\neu bearbeitet\\"_s,
         u"Dateiauswahl (D:\\neu bearbeitet\\)"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NodePath(c.labels), c.path);
        EXPECT_EQ(FrameCaption(NodePath(c.labels)), c.caption);
    }
    // The backslash is added only where it is missing, so both spellings of the root give one
    // caption.
    EXPECT_EQ(FrameCaptionForDirectory(u"E:\\"_s), u"Dateiauswahl (E:\\)"_s);
    EXPECT_EQ(FrameCaptionForDirectory(u"E:"_s), u"Dateiauswahl (E:\\)"_s);
    EXPECT_EQ(FrameCaptionForDirectory(u"D:\\Daten"_s), u"Dateiauswahl (D:\\Daten\\)"_s);
}

TEST(DriveTree, DirectoriesForTheFileList) {
    // Only a bare drive gains a backslash, because E: alone means the current directory of that
    // drive on Windows, not its root.
    EXPECT_EQ(FileListDirectoryFor(u"E:"_s), u"E:\\"_s);
    EXPECT_EQ(FileListDirectoryFor(u"D:\\Daten\\Fotos"_s), u"D:\\Daten\\Fotos"_s);
    EXPECT_EQ(FileListDirectoryFor(u""_s), u""_s);

    // The case of the drive letter and a closing backslash do not count, while the case of folder
    // names does.
    EXPECT_TRUE(SameDirectory(u"D:\\Daten"_s, u"d:\\Daten\\"_s));
    // Folders differing in case alone stand side by side on this file system.
    EXPECT_FALSE(SameDirectory(u"D:\\Daten"_s, u"D:\\DATEN"_s));
    EXPECT_FALSE(SameDirectory(u"D:\\A"_s, u"D:\\a\\"_s));
    EXPECT_TRUE(SameDirectory(u"E:\\"_s, u"e:"_s));
    EXPECT_FALSE(SameDirectory(u"D:\\Daten"_s, u"D:\\Daten2"_s));

    // Before a node is chosen, paths use the directory the list shows.
    EXPECT_EQ(EffectiveDirectory(u""_s, u"C:\\home\\anna"_s), u"C:\\home\\anna"_s);
    // A shown root loses its backslash and so has the same form as a deeper directory, with no
    // separator at its end.
    EXPECT_EQ(EffectiveDirectory(u""_s, u"E:\\"_s), u"E:"_s);
    EXPECT_EQ(EffectiveDirectory(u"D:\\Daten"_s, u"C:\\home\\anna"_s), u"D:\\Daten"_s);
}

TEST(DriveTree, ChildrenAreTheVisibleDirectoriesInEnumerationOrder) {
    MemoryFileSystem fs;
    fs.addDrive(u'D', DriveType::Fixed);
    fs.addDirectory(u"D:\\Daten"_s);
    fs.addDirectory(u"D:\\Daten\\Zeta"_s);
    fs.addFile(u"D:\\Daten\\Brief.txt"_s);
    fs.addDirectory(u"D:\\Daten\\.config"_s);
    fs.addDirectory(u"D:\\Daten\\Privat"_s, AttrDirectory | AttrHidden);
    fs.addDirectory(u"D:\\Daten\\Sys"_s, AttrDirectory | AttrSystem);
    fs.addDirectory(u"D:\\Daten\\Alt"_s, AttrDirectory | AttrArchive | AttrReadOnly);
    fs.addDirectory(u"D:\\Leer"_s);
    fs.addDirectory(u"D:\\Weg"_s);
    fs.setUnreadable(u"D:\\Weg"_s);

    // Hidden and system folders drop out by attribute, so .config stays despite its dot. Zeta
    // comes before Alt because it was added first; nothing is sorted here.
    EXPECT_EQ(SubdirectoryNodeLabels(fs, u"D:\\Daten\\"_s),
              (QStringList{u"Zeta"_s, u".config"_s, u"Alt"_s}));
    // Weg cannot be read itself, but its entry belongs to the root, so it is still listed.
    EXPECT_EQ(SubdirectoryNodeLabels(fs, u"D:\\"_s),
              (QStringList{u"Daten"_s, u"Leer"_s, u"Weg"_s}));
    EXPECT_TRUE(SubdirectoryNodeLabels(fs, u"D:\\Leer\\"_s).isEmpty());
    // An unreadable folder gives the same empty list as Leer, so the result does not tell the two
    // apart.
    EXPECT_TRUE(SubdirectoryNodeLabels(fs, u"D:\\Weg\\"_s).isEmpty());
    EXPECT_TRUE(SubdirectoryNodeLabels(fs, u""_s).isEmpty());
}

}  // namespace
}  // namespace nw
