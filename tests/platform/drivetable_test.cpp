/*
 * Checks how mount table text becomes drive letters, and how paths are translated between drive
 * form and host bytes. The first tests feed raw text to DriveTable::fromMountTable and look at
 * drives() in order; the DriveTableMapping tests use a table built by hand, so toHost, fromHost
 * and find are checked apart from the parser. A path that cannot be translated is expected as
 * std::nullopt, an unknown letter as a null pointer. Cases sit in tables run by a loop, and
 * SCOPED_TRACE names the row that failed.
 */
#include "platform/drivetable.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// The root mount becomes C:, and mounts below /media, /mnt and /run/media take D: onward as they
// appear. The proc, /run and /home lines use up no letter, so the disc in the fourth line is still
// D:. /mediathek shares only leading text with /media and is left out too.
TEST(DriveTable, LettersMediaMountsInOrderOfAppearance) {
    // The doubled backslash is C++ spelling; the text itself holds \040, an octal escape of
    // exactly three digits. In \0402023 the digits after it belong to the name, which gives a
    // space and then 2023.
    const QByteArray mounts =
        "/dev/vda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw,nosuid 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sr0 /media/anna/Urlaub\\0402023 iso9660 ro,nosuid 0 0\n"
        "tmpfs /mnt/scratch tmpfs rw 0 0\n"
        "//nas/fotos /run/media/anna/x cifs rw 0 0\n"
        "/dev/sdb1 /media/anna/STICK vfat rw 0 0\n"
        "/dev/sdb1 /media/anna/STICK vfat rw 0 0\n"  // mounted twice: one letter
        "tmpfs /media tmpfs rw 0 0\n"                // the folder itself is no medium
        "server:/export /mnt nfs4 rw 0 0\n"          // but /mnt itself is
        "/dev/sdc1 /home ext4 rw 0 0\n"
        "/dev/sdd1 /mediathek ext4 rw 0 0\n"
        "\n"
        "garbage\n";
    const DriveTable table = DriveTable::fromMountTable(mounts);
    const struct {
        char16_t letter;
        DriveType type;
        QByteArray root;
    } expected[] = {
        {u'C', DriveType::Fixed, "/"},
        {u'D', DriveType::CdRom, "/media/anna/Urlaub 2023"},
        {u'E', DriveType::RamDisk, "/mnt/scratch"},
        {u'F', DriveType::Remote, "/run/media/anna/x"},
        {u'G', DriveType::Removable, "/media/anna/STICK"},
        {u'H', DriveType::Remote, "/mnt"},
    };
    // The loop indexes drives() by the expected rows, so a shorter list has to end the test here.
    ASSERT_EQ(table.drives().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.drives()[i].letter, QChar(expected[i].letter));
        EXPECT_EQ(table.drives()[i].type, expected[i].type);
        EXPECT_EQ(table.drives()[i].hostRoot, expected[i].root);
    }
    // The decoded space must be in the stored root, or this path would still carry the escape to
    // the host.
    EXPECT_EQ(table.toHost(u"D:\\DCIM"_s), QByteArray("/media/anna/Urlaub 2023/DCIM"));
}

// Covers tab (011), backslash (134), newline (012) and space (040). The letter after each escape
// shows that decoding resumes at the right place.
TEST(DriveTable, DecodesEveryMountTableEscape) {
    const DriveTable table =
        DriveTable::fromMountTable("/dev/sdb1 /media/a\\011b\\134c\\012d\\040e ext4 rw 0 0\n");
    // The text has no line for the root, yet two drives are expected: C: exists regardless, so the
    // mounted folder is at index 1.
    ASSERT_EQ(table.drives().size(), 2u);
    EXPECT_EQ(table.drives()[1].hostRoot, QByteArray("/media/a\tb\\c\nd e"));
}

TEST(DriveTable, StopsAtZ) {
    QByteArray mounts;
    // The device is the same in each line and only the folder differs. Each folder still gets its
    // own letter, so a repeated device alone does not count as a repeated mount.
    for (int i = 0; i < 30; ++i)
        mounts += "/dev/x /media/m" + QByteArray::number(i) + " ext4 rw 0 0\n";
    // D: to Z: are 23 letters, so m0 gets D: and m22 gets Z:. The mounts m23 to m29 are dropped,
    // and the letters neither wrap around nor run past Z.
    const DriveTable table = DriveTable::fromMountTable(mounts);
    ASSERT_EQ(table.drives().size(), 24u);  // C: and D: to Z:
    EXPECT_EQ(table.drives().back().letter, QChar(u'Z'));
    EXPECT_EQ(table.drives().back().hostRoot, QByteArray("/media/m22"));
}

TEST(DriveTable, TypesOfFileSystems) {
    const struct {
        const char* fsType;
        DriveType type;
    } cases[] = {
        {"iso9660", DriveType::CdRom},     {"udf", DriveType::CdRom},
        {"nfs", DriveType::Remote},        {"nfs4", DriveType::Remote},
        {"cifs", DriveType::Remote},       {"smb3", DriveType::Remote},
        {"fuse.sshfs", DriveType::Remote}, {"9p", DriveType::Remote},
        {"tmpfs", DriveType::RamDisk},     {"ramfs", DriveType::RamDisk},
        {"vfat", DriveType::Removable},    {"exfat", DriveType::Removable},
        {"fuseblk", DriveType::Removable}, {"ext4", DriveType::Fixed},
        {"btrfs", DriveType::Fixed},       {"xfs", DriveType::Fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fsType);
        // The device stays the same for all rows, so the differing answers come from the file
        // system type alone.
        EXPECT_EQ(DriveTable::typeOfFileSystem(c.fsType, "/dev/sdb1"), c.type);
    }
}

// Three drives whose roots lie inside one another: E: is below D:, and both are below C:. A host
// path can therefore match several roots, which FromHost relies on.
class DriveTableMapping : public ::testing::Test {
  protected:
    // E: has a trailing slash on its root on purpose; ToHost expects E:\f to give
    // /media/stick/inner/f, without a doubled slash.
    DriveTable table{{{u'C', DriveType::Fixed, "/"},
                      {u'D', DriveType::Removable, "/media/stick"},
                      {u'E', DriveType::Fixed, "/media/stick/inner/"}}};
};

// One trailing backslash is accepted, but an empty name anywhere else refuses the path. Dot names
// are resolved within the drive, so D:\..\x stays at /media/stick/x and does not climb to /media.
// A slash is refused because the host would take it as a separator. Names are encoded as file name
// bytes: U+00E9 becomes C3 A9, while the lone unit DCE9 gives back the single byte E9.
TEST_F(DriveTableMapping, ToHost) {
    const struct {
        QString path;
        std::optional<QByteArray> host;
    } cases[] = {
        {u"C:"_s, "/"},
        {u"C:\\"_s, "/"},
        {u"c:\\home"_s, "/home"},
        {u"C:\\home\\anna\\"_s, "/home/anna"},
        {u"C:\\a\\.\\b"_s, "/a/b"},
        {u"C:\\a\\..\\b"_s, "/b"},
        {u"C:\\..\\..\\etc"_s, "/etc"},  // never above the root
        {u"D:\\..\\x"_s, "/media/stick/x"},
        {u"D:\\.."_s, "/media/stick"},
        {u"D:"_s, "/media/stick"},
        {u"E:\\f"_s, "/media/stick/inner/f"},
        {u"C:\\caf\xE9"_s, "/caf\xC3\xA9"},
        {u"C:\\caf"_s + QChar(0xDCE9), "/caf\xE9"},
        {u"C:\\a\\\\b"_s, std::nullopt},  // empty inner name
        {u"C:\\\\a"_s, std::nullopt},
        {u"C:\\a/b"_s, std::nullopt},
        {u"C:\\a\\b/"_s, std::nullopt},
        {u"C:\\a"_s + QChar(0xD800), std::nullopt},
        {u"C:\\a"_s + QChar(0), std::nullopt},
        {u"F:\\x"_s, std::nullopt},  // unknown drive
        {u"\\x"_s, std::nullopt},
        {u"home\\anna"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"C:x"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(table.toHost(c.path), c.host);
    }
}

// Not an exact inverse of toHost: repeated and trailing slashes vanish, and a drive root comes
// back as a bare letter and colon. A host name containing a backslash has no drive form, since it
// would read as two names.
TEST_F(DriveTableMapping, FromHost) {
    const struct {
        QByteArray host;
        std::optional<QString> path;
    } cases[] = {
        {"/", u"C:"_s},
        {"/home/anna", u"C:\\home\\anna"_s},
        {"/home//anna/", u"C:\\home\\anna"_s},
        {"/media/stick", u"D:"_s},
        {"/media/stick/DCIM", u"D:\\DCIM"_s},
        {"/media/stickers", u"C:\\media\\stickers"_s},  // a root matches whole names only
        {"/media/stick/inner/x", u"E:\\x"_s},           // the longest root wins
        {"/caf\xE9", u"C:\\caf"_s + QChar(0xDCE9)},
        {"/a\\b/c", std::nullopt},
        {"relative", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        EXPECT_EQ(table.fromHost(c.host), c.path);
    }
}

TEST_F(DriveTableMapping, FindsLettersInEitherCase) {
    // The next line dereferences the result, so a null pointer must stop the test here.
    ASSERT_NE(table.find(u'd'), nullptr);
    EXPECT_EQ(table.find(u'd')->hostRoot, QByteArray("/media/stick"));
    EXPECT_EQ(table.find(u'Q'), nullptr);
}

// A root is one letter and a colon, with at most one backslash after it. The check needs no table,
// so the drive does not have to exist.
TEST(DriveTable, DriveRoots) {
    const struct {
        QString path;
        bool root;
    } cases[] = {
        {u"C:"_s, true},      {u"c:\\"_s, true}, {u"C:\\a"_s, false},
        {u"C:\\\\"_s, false}, {u"C"_s, false},   {u"1:\\"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DriveTable::isDriveRoot(c.path), c.root);
    }
}

}  // namespace
}  // namespace nw
