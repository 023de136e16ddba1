#include "selection/selectionlist.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace nw {
namespace {

TEST(SelectionList, KeepsEntriesSortedIgnoringCase) {
    SelectionList list{QLocale::c()};
    for (const char* path : {"C:\\F\\c.png", "C:\\F\\b.jpg", "C:\\F\\A.JPG"}) {
        list.add(QString::fromUtf8(path));
    }
    EXPECT_EQ(list.paths(), (QStringList{"C:\\F\\A.JPG", "C:\\F\\b.jpg", "C:\\F\\c.png"}));
}

TEST(SelectionList, OrderDoesNotDependOnOrderOfAdding) {
    QStringList paths;
    for (int i = 0; i < 500; ++i) {
        // Mixed case, digits and umlauts so that case folding and collation both matter.
        paths << QStringLiteral("C:\\Fotos\\%1Bild_%2.JPG")
                     .arg(i % 3 == 0 ? QStringLiteral("ä") : (i % 3 == 1 ? "A" : "b"))
                     .arg(i * 7919 % 1000);
        paths << paths.last().toLower();
    }
    SelectionList bulk{QLocale(QLocale::German)};
    bulk.assign(paths);

    std::mt19937 rng(42);
    std::shuffle(paths.begin(), paths.end(), rng);
    SelectionList oneByOne{QLocale(QLocale::German)};
    for (const QString& p : paths) {
        oneByOne.add(p);
    }
    ASSERT_EQ(bulk.count(), paths.size());
    // Entries equal but for case may stand in either order; their case-folded
    // sequence must be the same and each neighbour pair must be in order.
    for (int i = 0; i < bulk.count(); ++i) {
        EXPECT_EQ(bulk.at(i).toCaseFolded(), oneByOne.at(i).toCaseFolded()) << i;
    }
    // Collation, not code points: names with ä sort among those with a, before b.
    int lastA = -1;
    int firstB = bulk.count();
    for (int i = 0; i < bulk.count(); ++i) {
        const QChar first = bulk.at(i).at(9).toLower();
        if (first == QLatin1Char('b')) {
            firstB = std::min(firstB, i);
        } else {
            lastA = i;
        }
    }
    EXPECT_LT(lastA, firstB);
}

// The keys leave out the folder all paths share; the order must stay that
// of the whole paths, for one folder, for several, and when a path from
// elsewhere joins later.
TEST(SelectionList, OrderIsThatOfTheWholePaths) {
    const char* folders[] = {"C:\\Fotos\\", "C:\\fotos\\", "C:\\Fotos\\Ä b\\", "D:\\"};
    const char* pieces[] = {"a", "A", "ä", "Ä",      "ae", "b",  "1", "10", "2",
                            " ", "-", ".", "\u0301", "ß",  "ss", "_", "Ö"};
    std::mt19937 gen(3);
    const QLocale german(QLocale::German);
    const CaseInsensitiveCollation collation(german);
    for (int folderCount : {1, 1, 2, 4}) {
        QStringList paths;
        for (int i = 0; i < 300; ++i) {
            QString path = QString::fromUtf8(folders[gen() % folderCount]);
            for (int k = 0, n = 1 + int(gen() % 4); k < n; ++k)
                path += QString::fromUtf8(pieces[gen() % std::size(pieces)]);
            paths << path;
        }
        QStringList expected = paths;
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            return collation.compare(a, b) < 0;
        });
        SelectionList bulk{german};
        bulk.assign(paths);
        // One by one, starting in one folder and going on elsewhere.
        SelectionList oneByOne{german};
        for (const QString& p : paths)
            oneByOne.add(p);
        for (int i = 0; i < int(paths.size()); ++i) {
            // Ties keep their own order: compare by the collation.
            EXPECT_EQ(collation.compare(bulk.at(i), expected[i]), 0) << folderCount << " " << i;
            EXPECT_EQ(collation.compare(oneByOne.at(i), expected[i]), 0) << folderCount << " " << i;
        }
        EXPECT_EQ(bulk.paths().size(), paths.size());
    }
}

TEST(SelectionList, ClearEmptiesAndModelReportsRows) {
    SelectionList list{QLocale::c()};
    list.assign({"C:\\b", "C:\\a"});
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.data(list.index(0), Qt::DisplayRole).toString(), QStringLiteral("C:\\a"));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.rowCount(), 0);
}

// A path with a byte that is not UTF-8 reads as Windows-1252 and stays as it is.
TEST(SelectionList, ShowsStrayBytesAsWindows1252) {
    SelectionList list{QLocale::c()};
    const QString path = QStringLiteral("C:\\M") + QChar(0xDCE4) + QStringLiteral("rz.txt");
    list.assign({path});
    EXPECT_EQ(list.data(list.index(0), Qt::DisplayRole).toString(),
              QString::fromUtf8("C:\\März.txt"));
    EXPECT_EQ(list.paths(), QStringList{path});
}

}  // namespace
}  // namespace nw

namespace nw {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(SelectionList, IgnoresCaseInTheCLocaleToo) {
    SelectionList list{QLocale::c()};
    list.assign({u"C:\\Zeta"_s, u"C:\\beta"_s, u"C:\\Alpha"_s, u"C:\\\u00dcber"_s});
    EXPECT_EQ(list.paths(),
              (QStringList{u"C:\\Alpha"_s, u"C:\\beta"_s, u"C:\\Zeta"_s, u"C:\\\u00dcber"_s}));
    list.add(u"c:\\ALPHA"_s);  // after the entry it equals
    list.add(u"C:\\gamma"_s);
    EXPECT_EQ(list.paths(), (QStringList{u"C:\\Alpha"_s, u"c:\\ALPHA"_s, u"C:\\beta"_s,
                                         u"C:\\gamma"_s, u"C:\\Zeta"_s, u"C:\\\u00dcber"_s}));
}

TEST(SelectionList, EqualPathsKeepTheOrderTheyCameIn) {
    SelectionList list{QLocale(QLocale::German, QLocale::Germany)};
    const QStringList paths{u"D:\\b.txt"_s, u"D:\\A.txt"_s, u"D:\\B.TXT"_s,
                            u"D:\\a.txt"_s, u"D:\\B.txt"_s, u"D:\\a.TXT"_s};
    list.assign(paths);
    EXPECT_EQ(list.paths(), (QStringList{u"D:\\A.txt"_s, u"D:\\a.txt"_s, u"D:\\a.TXT"_s,
                                         u"D:\\b.txt"_s, u"D:\\B.TXT"_s, u"D:\\B.txt"_s}));
    // Input already in order is taken as it stands.
    list.assign(list.paths());
    EXPECT_EQ(list.at(1), u"D:\\a.txt"_s);
}

TEST(SelectionList, DepthOrderPutsShallowPathsFirst) {
    SelectionList list{QLocale(QLocale::German, QLocale::Germany)};
    list.assignInDepthOrder(
        {u"E:\\b\\c"_s, u"E:\\\u00e4"_s, u"E:\\B"_s, u"E:\\a\\z"_s, u"E:\\a"_s, u"E:\\c"_s});
    EXPECT_EQ(list.paths(), (QStringList{u"E:\\a"_s, u"E:\\\u00e4"_s, u"E:\\B"_s, u"E:\\c"_s,
                                         u"E:\\a\\z"_s, u"E:\\b\\c"_s}));
    // The next bulk fill sorts as usual again.
    list.assign({u"E:\\b\\c"_s, u"E:\\c"_s});
    EXPECT_EQ(list.paths(), (QStringList{u"E:\\b\\c"_s, u"E:\\c"_s}));
}

// Paths made for the list are made within the long work when many, in place
// when few, and come out in the order assign() gives; a list the previous
// one shared with a holder stays whole for that holder.
TEST(SelectionList, MadePathsAreBuiltWithTheirSort) {
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const int n : {50, 30000}) {
        SCOPED_TRACE(n);
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << QStringLiteral("C:\\F\\%1%2")
                         .arg(i % 2 ? QStringView(u"\u00e4") : QStringView(u"B"))
                         .arg(n - i);
        SelectionList plain{german};
        plain.assign(paths);
        SelectionList made{german};
        std::thread::id worker;
        made.setLongWork([&](const std::function<void()>& job) {
            std::thread t([&] {
                worker = std::this_thread::get_id();
                job();
            });
            t.join();
        });
        made.assign(paths);
        const QStringList held = made.paths();
        std::thread::id madeOn;
        int calls = 0;
        made.assignMade(n, [&] {
            madeOn = std::this_thread::get_id();
            ++calls;
            return paths;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(madeOn, n >= 20000 ? worker : std::this_thread::get_id());
        EXPECT_EQ(made.paths(), plain.paths());
        EXPECT_EQ(held, plain.paths());
        made.clear();
        EXPECT_TRUE(made.isEmpty());
        EXPECT_EQ(held.size(), n);
        EXPECT_EQ(held.first(), plain.at(0));
    }
}

// A large fill may sort on another thread, each half of its keys with a
// collation of its own: the order must be the one the list gives in place,
// in both orders, and an entry added afterwards must find its place in it.
TEST(SelectionList, LongFillElsewhereGivesTheSameOrder) {
    const char* pieces[] = {"a", "A", "\u00e4", "\u00c4", "b", "1", "10", "\u00df", "ss", "\\"};
    std::mt19937 gen(5);
    QStringList paths;
    while (paths.size() < 30000) {
        QString path = QStringLiteral("C:\\Fotos\\");
        for (int k = 0, n = 2 + int(gen() % 5); k < n; ++k)
            path += QString::fromUtf8(pieces[gen() % std::size(pieces)]);
        paths << path;
    }
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const bool depth : {false, true}) {
        SCOPED_TRACE(depth);
        SelectionList here{german};
        SelectionList elsewhere{german};
        std::thread::id ranOn;
        elsewhere.setLongWork([&](const std::function<void()>& job) {
            std::thread worker([&] {
                ranOn = std::this_thread::get_id();
                job();
            });
            worker.join();
        });
        for (SelectionList* list : {&here, &elsewhere}) {
            if (depth)
                list->assignInDepthOrder(paths);
            else
                list->assign(paths);
        }
        EXPECT_NE(ranOn, std::thread::id());
        EXPECT_NE(ranOn, std::this_thread::get_id());
        ASSERT_EQ(elsewhere.paths(), here.paths());
        if (!depth) {
            for (const QString& path : {u"C:\\Fotos\\\u00c4b"_s, u"D:\\a"_s}) {
                here.add(path);
                elsewhere.add(path);
            }
            EXPECT_EQ(elsewhere.paths(), here.paths());
            const CaseInsensitiveCollation collation(german);
            for (int i = 0; i + 1 < here.count(); ++i)
                ASSERT_LE(collation.compare(here.at(i), here.at(i + 1)), 0) << i;
        }
    }
}

// A list handed over is put in order in its own storage, on the long
// work's thread; input in order stays as it is, and one pair out of place
// far into the second half (which a thread of its own checks) is still
// found and sorted.
TEST(SelectionList, HandedOverListIsSortedInItsOwnStorage) {
    const QLocale german(QLocale::German, QLocale::Germany);
    std::mt19937 gen(11);
    QStringList paths;
    for (int i = 0; i < 30000; ++i)
        paths << QStringLiteral("C:\\Fotos\\%1Bild %2")
                     .arg(gen() % 2 ? QStringView(u"\u00e4") : QStringView(u"A"))
                     .arg(gen() % 50000);
    SelectionList here{german};
    here.assign(paths);
    const QStringList ordered = here.paths();

    SelectionList list{german};
    list.setLongWork([](const std::function<void()>& job) { std::thread(job).join(); });
    QStringList handed = paths;
    const QString* storage = handed.data();
    list.assign(std::move(handed));
    EXPECT_EQ(list.paths(), ordered);
    EXPECT_EQ(list.paths().constData(), storage);

    QStringList nearly = ordered;
    qsizetype swapped = nearly.size() - 10;
    while (nearly.at(swapped) == nearly.at(swapped + 1))
        --swapped;
    nearly.swapItemsAt(swapped, swapped + 1);
    for (const QStringList& input : {ordered, nearly}) {
        list.assign(input);
        EXPECT_EQ(list.paths(), ordered);
    }
    // Taken as it stands: the list shares the input's storage.
    list.assign(ordered);
    EXPECT_EQ(list.paths().constData(), ordered.constData());
}

}  // namespace
}  // namespace nw
