/*
 * Sets up a small drive in memory and compares the text that directoryListing makes of one of its
 * folders: subfolders in brackets, then files, an empty line and a closing date line, with CRLF
 * between them. The fixture fixes the clock, the caption and the German locale, so the expected
 * text is the same on any day and machine.
 */
#include "export/listing.h"

#include "common/printers.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

// The expected date lines hold the start of this caption, without the count between the dashes.
const QString kCaption = QStringLiteral("Wobs' Namwandel 0.2.3 --- 3 Dateien markiert ---");

class ListingTest : public ::testing::Test {
  protected:
    ListingTest() {
        fs.addDrive(QLatin1Char('D'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("D:\\Dir"));
    }
    std::optional<QString> listing(const QString& dir, bool withExtensions) {
        return directoryListing(fs, dir, {withExtensions, kCaption}, now, german);
    }
    MemoryFileSystem fs;
    QDateTime now{QDate(2003, 12, 24), QTime(18, 5, 9)};
    LocaleFormats german{QLocale(QLocale::German, QLocale::Germany)};
};

TEST_F(ListingTest, ExampleDirectoryWithAndWithoutExtensions) {
    for (const char* name : {"Texte", "Bilder", "Bilder.2003"}) {
        fs.addDirectory(QStringLiteral("D:\\Dir\\") + QString::fromUtf8(name));
    }
    for (const char* name :
         {"brief.txt", "Foto.jpeg", "Makefile", "a.c", "abcd", "apfel.txt", "Birne.txt"}) {
        fs.addFile(QStringLiteral("D:\\Dir\\") + QString::fromUtf8(name));
    }
    // Punctuation sorts before the closing bracket, as the collation orders it.
    // Never listed: hidden or system entries, files without the archive attribute.
    fs.addDirectory(QStringLiteral("D:\\Dir\\.cache"), AttrDirectory | AttrHidden);
    fs.addFile(QStringLiteral("D:\\Dir\\h.txt"), AttrArchive | AttrHidden);
    fs.addFile(QStringLiteral("D:\\Dir\\s.sys"), AttrArchive | AttrSystem);
    fs.addFile(QStringLiteral("D:\\Dir\\plain.txt"), AttrReadOnly);

    const QString dateLine =
        QStringLiteral("24.12.2003, 18:05:09 Uhr, gemacht mit Wobs' Namwandel 0.2.3");
    EXPECT_EQ(listing(QStringLiteral("D:\\Dir"), true),
              QStringLiteral("[Bilder.2003]\r\n[Bilder]\r\n[Texte]\r\na.c\r\nabcd\r\napfel.txt\r\n"
                             "Birne.txt\r\nbrief.txt\r\nFoto.jpeg\r\nMakefile\r\n\r\n") +
                  dateLine);
    // Without extensions the last four characters of a file name go, wherever its dot is:
    // "Foto.jpeg" becomes "Foto.", "Makefile" becomes "Make", and "a.c" and "abcd" leave empty
    // lines. Folder names stay whole, as "[Bilder.2003]" shows.
    EXPECT_EQ(listing(QStringLiteral("D:\\Dir"), false),
              QStringLiteral("[Bilder.2003]\r\n[Bilder]\r\n[Texte]\r\n\r\n\r\napfel\r\n"
                             "Birne\r\nbrief\r\nFoto.\r\nMake\r\n\r\n") +
                  dateLine);
}

TEST_F(ListingTest, CutCountsCharactersNotCodeUnits) {
    // The name has 6 characters but 9 UTF-16 units. Cutting four characters leaves "ab"; cutting
    // four units would leave "abc" and one emoji.
    fs.addFile(QStringLiteral("D:\\Dir\\abc\U0001F600\U0001F600\U0001F600"));
    const std::optional<QString> text = listing(QStringLiteral("D:\\Dir"), false);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QStringLiteral("ab\r\n"))) << text->toStdString();
}

TEST_F(ListingTest, EmptyDirectoryAndDriveRoot) {
    const QString dateLine =
        QStringLiteral("24.12.2003, 18:05:09 Uhr, gemacht mit Wobs' Namwandel 0.2.3");
    EXPECT_EQ(listing(QStringLiteral("D:\\Dir"), true), QStringLiteral("\r\n") + dateLine);
    // A drive root has no "." and "..": it starts with its first subdirectory.
    EXPECT_EQ(listing(QStringLiteral("D:"), true), QStringLiteral("[Dir]\r\n\r\n") + dateLine);
}

TEST_F(ListingTest, UnreadableDirectoryGivesNothing) {
    // A folder that exists but cannot be read and one that is missing both give no text, unlike an
    // empty folder, which still gets its date line.
    fs.setUnreadable(QStringLiteral("D:\\Dir"));
    EXPECT_FALSE(listing(QStringLiteral("D:\\Dir"), true).has_value());
    EXPECT_FALSE(listing(QStringLiteral("D:\\Gone"), true).has_value());
}

// Name bytes that are not UTF-8 read as their Windows-1252 characters, in
// their place among the letters.
TEST_F(ListingTest, StrayBytesReadAsWindows1252) {
    // A stray byte is held as the lone surrogate 0xDC00 plus the byte: U+DCDC is byte 0xDC, "Ü",
    // and U+DCE4 is 0xE4, "ä".
    const QString latin1 =
        QChar(0xDCDC) + QStringLiteral("bersicht M") + QChar(0xDCE4) + QStringLiteral("rz.txt");
    fs.addFile(QStringLiteral("D:\\Dir\\") + latin1);
    fs.addFile(QStringLiteral("D:\\Dir\\Vase.txt"));
    fs.addFile(QStringLiteral("D:\\Dir\\Tabelle.txt"));
    fs.addDirectory(QStringLiteral("D:\\Dir\\") + QChar(0xDCC4) + QStringLiteral("rger"));
    const std::optional<QString> text = listing(QStringLiteral("D:\\Dir"), true);
    ASSERT_TRUE(text.has_value());
    // "Übersicht" sorts like a U, between "Tabelle" and "Vase"; by its bare code it would come
    // after both.
    EXPECT_TRUE(text->startsWith(
        QString::fromUtf8("[Ärger]\r\nTabelle.txt\r\nÜbersicht März.txt\r\nVase.txt\r\n\r\n")))
        << text->toStdString();
}

}  // namespace
}  // namespace nw
