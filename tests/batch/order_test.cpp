/*
 * Checks that a batch plan takes its entries in the order asked for, and that counters are given
 * out along that order. The fixture fills an in-memory drive with five files and a selection of
 * six paths, then plans it for a chosen order. Tests compare the plan's steps by old name, and one
 * runs the batch and reads the directory back. Another checks that the list of order names and the
 * enum agree. Tests may change the entries or capture times, but must do so before a plan is made,
 * since each request takes the fixture's current values.
 */
#include "batch/plan/order.h"
#include "batch/plan/makeplan.h"

#include "common/fixedcapturetimes.h"
#include "common/fsnames.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "platform/winpath.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using namespace Qt::StringLiterals;

QString inF(const QString& name) {
    return u"C:\\F\\"_s + name;
}

// Six entries in the selection's order (the locale's order of names), one
// of them gone from the disk, with ties in every key.
class EntryOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.addDrive(u'C', DriveType::Fixed);
        fs.addDirectory(u"C:\\F"_s);
        struct File {
            QString name;
            qint64 size;
            qint64 lastWrite;
            // Left empty, no time is registered for the file. All captured files share one date,
            // so only the time of day separates them.
            std::optional<QTime> captured;
        };
        const File files[] = {
            {u"Apfel10.jpg"_s, 50, 5000, QTime(12, 0, 0, 500)},
            {u"\u00c4pfel3.jpg"_s, 10, 1000, std::nullopt},
            // The same second as Apfel10: the sub-seconds decide.
            {u"Bild02.jpg"_s, 30, 3000, QTime(12, 0, 0, 250)},
            {u"Bild10.jpg"_s, 10, 3000, QTime(9, 0)},
            {u"Bild2.jpg"_s, 20, 2000, std::nullopt},
        };
        for (const File& f : files) {
            fs.addFile(inF(f.name), AttrArchive, f.size);
            fs.setTime(inF(f.name), f.lastWrite);
            if (f.captured)
                times->set(inF(f.name), QDate(2024, 7, 14), *f.captured);
        }
        // Bild05.jpg at index 3 is selected but was not added to the drive. Tests remove it by
        // that index, so an entry put in before it would shift their target.
        entries =
            QStringList{inF(u"Apfel10.jpg"_s), inF(u"\u00c4pfel3.jpg"_s), inF(u"Bild02.jpg"_s),
                        inF(u"Bild05.jpg"_s),  inF(u"Bild10.jpg"_s),      inF(u"Bild2.jpg"_s)};
    }

    // Builds the request from the fixture's current entries and times, so one helper serves each
    // order and kind. The copy taken before makePlan shows that sorting happens in the plan and
    // leaves the request's own list alone.
    BatchPlan plan(EntryOrder order, BatchKind kind = BatchKind::Numeric) {
        PlanRequest request = test::namingRequest(kind, entries, {u"0001"_s, {}, {}});
        request.fixedDate = QDate(2020, 1, 1);
        request.order = order;
        request.captureTimes = times;
        const QStringList before = request.entries;
        BatchPlan p = makePlan(fs, request, test::german());
        EXPECT_EQ(request.entries, before) << "the request keeps the selection's order";
        return p;
    }
    // Keeps only the last part of each path, in step order, so expected lists can be written as
    // plain file names.
    static QStringList oldNames(const BatchPlan& p) {
        QStringList names;
        for (const PlanStep& s : p.steps)
            names << namePartView(s.oldPath).toString();
        return names;
    }

    MemoryFileSystem fs;
    std::shared_ptr<test::FixedCaptureTimes> times = std::make_shared<test::FixedCaptureTimes>();
    QStringList entries;
};

TEST_F(EntryOrderTest, EachOrderTakesTheEntriesByItsKeyWithTiesInSelectionOrder) {
    const struct {
        EntryOrder order;
        QStringList names;
    } cases[] = {
        {EntryOrder::Name,
         {"Apfel10.jpg", "\u00c4pfel3.jpg", "Bild02.jpg", "Bild05.jpg", "Bild10.jpg", "Bild2.jpg"}},
        // Umlaut and plain letter alike, 3 before 10, 02 beside 2.
        {EntryOrder::NumbersByValue,
         {"\u00c4pfel3.jpg", "Apfel10.jpg", "Bild02.jpg", "Bild2.jpg", "Bild05.jpg", "Bild10.jpg"}},
        // Without a capture time (the missing entry too) last, in name order.
        {EntryOrder::CaptureTime,
         {"Bild10.jpg", "Bild02.jpg", "Apfel10.jpg", "\u00c4pfel3.jpg", "Bild05.jpg", "Bild2.jpg"}},
        {EntryOrder::LastWrite,
         {"\u00c4pfel3.jpg", "Bild2.jpg", "Bild02.jpg", "Bild10.jpg", "Apfel10.jpg", "Bild05.jpg"}},
        {EntryOrder::Size,
         {"\u00c4pfel3.jpg", "Bild10.jpg", "Bild2.jpg", "Bild02.jpg", "Apfel10.jpg", "Bild05.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(entryOrderNames()[int(c.order)].toStdString());
        // The order must not depend on how the new names are formed, so both kinds are held to the
        // same list.
        for (const BatchKind kind : {BatchKind::Numeric, BatchKind::FixedDate}) {
            const BatchPlan p = plan(c.order, kind);
            EXPECT_EQ(oldNames(p), c.names);
            // order names each step's entry in the selection.
            ASSERT_EQ(p.order.empty(), c.order == EntryOrder::Name);
            // By capture time, step 0 is Bild10.jpg and order[0] must be 4, its index in the
            // selection. By name, order is empty and the loop does nothing.
            for (size_t i = 0; i < p.order.size(); ++i)
                EXPECT_EQ(p.steps[i].oldPath, entries[p.order[i]]);
        }
    }
}

// The pointer is null when the plan is made, so no entry has a key and the result must match the
// order by name.
TEST_F(EntryOrderTest, WithoutCaptureTimesEveryEntryKeepsItsPlace) {
    times.reset();
    EXPECT_EQ(oldNames(plan(EntryOrder::CaptureTime)), oldNames(plan(EntryOrder::Name)));
}

TEST_F(EntryOrderTest, TheCountersOfARunFollowTheOrder) {
    entries.removeAt(3);  // the missing one
    PlanRequest request = test::namingRequest(BatchKind::Numeric, entries, {u"0001"_s, {}, {}});
    request.order = EntryOrder::CaptureTime;
    request.captureTimes = times;
    test::RecordingReporter reporter;
    const test::BatchRun run = test::runBatch(fs, request, reporter);
    EXPECT_EQ(run.result.renamed, 5);
    // Bild10 0001, Bild02 0002, Apfel10 0003, Äpfel3 0004, Bild2 0005.
    // Each file told apart by its size and last-write time.
    std::map<QString, std::pair<qint64, qint64>> found;
    const auto reader = fs.openDirectory(u"C:\\F"_s);
    ASSERT_TRUE(reader);
    DirEntry e;
    // The final comparison is of whole maps, so the two dot entries are left out; either would
    // count as an extra file.
    while (reader->next(e)) {
        if (e.name != u"."_s && e.name != u".."_s)
            found[e.name] = {e.size, *fs.lastWriteTime(inF(e.name))};
    }
    // Both values are needed: 0001 and 0004 share size 10, while 0001 and 0002 share the time
    // 3000.
    const std::map<QString, std::pair<qint64, qint64>> expected = {{u"0001.jpg"_s, {10, 3000}},
                                                                   {u"0002.jpg"_s, {30, 3000}},
                                                                   {u"0003.jpg"_s, {50, 5000}},
                                                                   {u"0004.jpg"_s, {10, 1000}},
                                                                   {u"0005.jpg"_s, {20, 2000}}};
    EXPECT_EQ(found, expected);
}

// The counter goes in front of the old name, so Bild10.jpg, earliest at 9:00, becomes
// 01Bild10.jpg, and the two files without a time get 04 and 05.
TEST_F(EntryOrderTest, TheInsertedCounterFollowsTheOrderAndKeepsTheNames) {
    entries.removeAt(3);  // the missing one
    PlanRequest request = test::modificationRequest(
        entries, {u"Z\u00e4hler einf\u00fcgen"_s, u"01"_s, u"0"_s}, Random(), 0);
    request.order = EntryOrder::CaptureTime;
    request.captureTimes = times;
    const BatchPlan p = makePlan(fs, request, test::german());
    QStringList newNames;
    for (const PlanStep& s : p.steps)
        newNames << namePartView(s.newPath()).toString();
    EXPECT_EQ(newNames, (QStringList{u"01Bild10.jpg"_s, u"02Bild02.jpg"_s, u"03Apfel10.jpg"_s,
                                     u"04\u00c4pfel3.jpg"_s, u"05Bild2.jpg"_s}));
}

// A name's position in the list must equal its enum value, which the trace label above also relies
// on when it indexes by order.
TEST(EntryOrderNames, EveryNameGivesItsOrderAndAnUnknownOneName) {
    const QStringList names = entryOrderNames();
    ASSERT_EQ(names.size(), 5);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(entryOrderByName(names[i]), EntryOrder(i));
    EXPECT_EQ(entryOrderByName(u"Farbe"_s), EntryOrder::Name);
}

}  // namespace
}  // namespace nw
