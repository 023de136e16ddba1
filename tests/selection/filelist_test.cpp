#include "selection/filelist.h"

#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>
#include <thread>

namespace nw {
namespace {

class FileListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\Post"));
        fs.addFile(QStringLiteral("C:\\Post\\b.txt"));
        fs.addFile(QStringLiteral("C:\\Post\\A.jpg"));
        fs.addFile(QStringLiteral("C:\\Post\\h.txt"), AttrArchive | AttrHidden);
        fs.addFile(QStringLiteral("C:\\Post\\s.sys"), AttrArchive | AttrSystem);
        fs.addFile(QStringLiteral("C:\\Post\\ro.txt"), AttrReadOnly);
        fs.addDirectory(QStringLiteral("C:\\Post\\Sub"));
        fs.addDirectory(QStringLiteral("C:\\Post\\.versteckt"), AttrDirectory | AttrHidden);
        fs.addDirectory(QStringLiteral("C:\\Post\\Sys"), AttrDirectory | AttrSystem);
        list.setDirectory(QStringLiteral("C:\\Post"));
    }
    MemoryFileSystem fs;
    FileList list{fs, QLocale::c()};
};

TEST_F(FileListTest, TypeSetsChooseWhatIsShown) {
    struct Case {
        quint32 types;
        QStringList expected;
    };
    const Case cases[] = {
        {108, {"A.jpg", "b.txt", "ro.txt", "s.sys"}},
        {110, {"A.jpg", "b.txt", "h.txt", "ro.txt", "s.sys"}},
        {124, {"[.]", "[..]", "A.jpg", "b.txt", "ro.txt", "s.sys", "[Sub]", "[Sys]"}},
        {126,
         {"[.]", "[..]", "A.jpg", "b.txt", "h.txt", "ro.txt", "s.sys", "[Sub]", "[Sys]",
          "[.versteckt]"}},
        // Without ftNormal an entry must carry one of the asked attributes.
        {AttrReadOnly, {"ro.txt"}},
        {AttrHidden, {"h.txt"}},
    };
    for (const Case& c : cases) {
        list.setFileTypes(c.types);
        ASSERT_TRUE(list.reload());
        QStringList sorted = c.expected;
        // The list's own order is case-insensitive collation; compare as sets
        // first, then check the order separately below.
        const QStringList shown = list.entries();
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()),
                  QSet<QString>(sorted.begin(), sorted.end()))
            << c.types;
    }
}

TEST_F(FileListTest, OrderIsCaseInsensitiveCollation) {
    fs.addFile(QStringLiteral("C:\\Post\\Zeta.txt"));
    fs.addFile(QStringLiteral("C:\\Post\\alpha.txt"));
    list.setFileTypes(126);
    ASSERT_TRUE(list.reload());
    // The C locale: code points after case folding, so brackets come before
    // letters and "Zeta" after "alpha" whatever the case.
    EXPECT_EQ(list.entries(),
              (QStringList{"[..]", "[.]", "[.versteckt]", "[Sub]", "[Sys]", "A.jpg", "alpha.txt",
                           "b.txt", "h.txt", "ro.txt", "s.sys", "Zeta.txt"}));

    // A user's locale: umlauts among their letters.
    fs.addFile(QStringLiteral("C:\\Post\\\u00c4pfel.txt"));
    FileList german{fs, QLocale(QLocale::German, QLocale::Germany)};
    german.setDirectory(QStringLiteral("C:\\Post"));
    ASSERT_TRUE(german.reload());
    EXPECT_EQ(german.entries(), (QStringList{"A.jpg", "alpha.txt", "\u00c4pfel.txt", "b.txt",
                                             "ro.txt", "s.sys", "Zeta.txt"}));
}

// A folder large enough that its keys are made on two threads: the order
// is the collation's across both halves, also where every name starts alike
// (a camera's or a batch's prefix, longer than the part of a key the sort
// looks at first) and one name is that start alone.
TEST_F(FileListTest, LargeFolderInCollationOrder) {
    const char* pieces[] = {"a",  "A", "\u00e4", "\u00c4", "b",      "1",
                            "10", "2", " ",      "-",      "\u00df", "ss"};
    const QLocale locale(QLocale::German, QLocale::Germany);
    const CaseInsensitiveCollation collation(locale);
    for (const QString& prefix : {QString(), QStringLiteral("Urlaub am Meer 2024 ")}) {
        SCOPED_TRACE(prefix.toStdString());
        std::mt19937 gen(9);
        QSet<QString> names;
        if (!prefix.isEmpty())
            names.insert(prefix.trimmed());
        while (names.size() < 9000) {
            QString name = prefix;
            for (int k = 0, n = 2 + int(gen() % 5); k < n; ++k)
                name += QString::fromUtf8(pieces[gen() % std::size(pieces)]);
            names.insert(name + QStringLiteral(".jpg"));
        }
        const QString dir = QStringLiteral("C:\\Gross") + QString::number(prefix.size());
        fs.addDirectory(dir);
        for (const QString& name : names)
            fs.addFile(dir + QLatin1Char('\\') + name);
        FileList german{fs, locale};
        german.setDirectory(dir);
        ASSERT_TRUE(german.reload());
        const QStringList& shown = german.entries();
        ASSERT_EQ(QSet<QString>(shown.begin(), shown.end()), names);
        for (qsizetype i = 0; i + 1 < shown.size(); ++i)
            ASSERT_LE(collation.compare(shown[i], shown[i + 1]), 0) << i;

        // Read and sorted on another thread, with collations of its own,
        // the list is the same, row for row.
        FileList elsewhere{fs, locale};
        elsewhere.setDirectory(dir);
        bool ranElsewhere = false;
        elsewhere.setLongWork([&](const std::function<void()>& job) {
            std::thread worker([&] {
                job();
                ranElsewhere = true;
            });
            worker.join();
        });
        ASSERT_TRUE(elsewhere.reload());
        EXPECT_TRUE(ranElsewhere);
        EXPECT_EQ(elsewhere.entries(), shown);
        EXPECT_EQ(elsewhere.rows(), german.rows());
    }
}

TEST_F(FileListTest, SortsIgnoringCaseAndListsMultiPatternMatchesOnce) {
    list.setMask(QStringLiteral("*.txt;*.jpg;b.*"));
    ASSERT_TRUE(list.reload());
    EXPECT_EQ(list.entries(), (QStringList{"A.jpg", "b.txt", "ro.txt"}));
}

// Each row knows what it stands for: a file whose own name is written in
// brackets stays a file, and its path keeps the brackets.
TEST_F(FileListTest, RowsKnowTheirKindWhateverTheyShow) {
    fs.addFile(QStringLiteral("C:\\Post\\[alt]"));
    fs.addDirectory(QStringLiteral("C:\\Post\\alt"));
    list.setFileTypes(124);
    ASSERT_TRUE(list.reload());
    const std::vector<FileListRow>& rows = list.rows();
    ASSERT_EQ(rows.size(), size_t(list.entries().size()));
    std::vector<std::pair<QString, FileListRow>> shown;
    for (int i = 0; i < list.entries().size(); ++i) {
        shown.emplace_back(list.entries()[i], rows[size_t(i)]);
        EXPECT_EQ(list.data(list.index(i), FileList::DirectoryRole).toBool(),
                  rows[size_t(i)].directory);
        EXPECT_EQ(list.data(list.index(i), Qt::DisplayRole).toString(), list.entries()[i]);
    }
    auto rowShowing = [&](const char* text) {
        for (const auto& [t, row] : shown) {
            if (t == QLatin1String(text)) {
                return row;
            }
        }
        ADD_FAILURE() << "not shown: " << text;
        return FileListRow{};
    };
    // Both show as "[alt]"; one is the file of that name, one the directory alt.
    EXPECT_EQ(list.entries().count(QStringLiteral("[alt]")), 2);
    int files = 0, directories = 0;
    for (const auto& [t, row] : shown) {
        if (t == QStringLiteral("[alt]")) {
            (row.directory ? directories : files) += 1;
            EXPECT_EQ(row.name, row.directory ? QStringLiteral("alt") : QStringLiteral("[alt]"));
        }
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(directories, 1);
    EXPECT_EQ(rowShowing("[.]"), (FileListRow{QStringLiteral("."), true}));
    EXPECT_EQ(rowShowing("[..]"), (FileListRow{QStringLiteral(".."), true}));
    EXPECT_EQ(rowShowing("b.txt"), (FileListRow{QStringLiteral("b.txt"), false}));
}

// Name bytes that are not UTF-8 show as their Windows-1252 characters and sort
// among the letters; the row keeps the name as it is on disk.
TEST_F(FileListTest, StrayBytesShowAsWindows1252) {
    const QString latin1 =
        QChar(0xDCDC) + QStringLiteral("bersicht M") + QChar(0xDCE4) + QStringLiteral("rz.txt");
    fs.addFile(QStringLiteral("C:\\Post\\") + latin1);
    fs.addFile(QStringLiteral("C:\\Post\\Vase.txt"));
    FileList german{fs, QLocale(QLocale::German, QLocale::Germany)};
    german.setDirectory(QStringLiteral("C:\\Post"));
    ASSERT_TRUE(german.reload());
    EXPECT_EQ(german.entries(), (QStringList{"A.jpg", "b.txt", "ro.txt", "s.sys",
                                             QString::fromUtf8("Übersicht März.txt"), "Vase.txt"}));
    EXPECT_EQ(german.rows()[4].name, latin1);
}

TEST_F(FileListTest, UnreadableDirectoryKeepsOldEntries) {
    ASSERT_TRUE(list.reload());
    const QStringList before = list.entries();
    fs.setUnreadable(QStringLiteral("C:\\Post"));
    EXPECT_FALSE(list.reload());
    EXPECT_EQ(list.entries(), before);
}

// Names are packed into shared blocks: each comes back whole, with its
// mark, across the end of a block, empty, and longer than a block.
TEST(NameBlocks, GiveBackEveryNameWithItsMark) {
    NameBlocks blocks;
    std::vector<std::pair<QString, bool>> names;
    for (int i = 0; i < 60000; ++i) {
        names.emplace_back(QStringLiteral("n%1.").arg(i).repeated(1 + i % 5), i % 3 == 0);
        if (i == 30000) {
            names.emplace_back(QString(700000, QLatin1Char('x')), false);
            names.emplace_back(QString(), true);
        }
    }
    std::vector<NameBlocks::Ref> refs;
    for (const auto& [name, directory] : names) {
        refs.push_back(blocks.add(name, directory));
    }
    NameBlocks moved;
    moved.swap(blocks);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(moved.view(refs[i]), names[i].first) << i;
        ASSERT_EQ(NameBlocks::isDirectory(refs[i]), names[i].second) << i;
    }
}

}  // namespace
}  // namespace nw
