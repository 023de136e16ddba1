// "Regulären Ausdruck ersetzen", "Zähler einfügen" and "Gilt für:" planned
// and run as the window does: names on the disk, the classes of the steps,
// the count texts, the refusals, and sidecar groups.
#include "batch/run/journal/undo.h"
#include "platform/winpath.h"

#include "batch/world.h"
#include "common/recordingreporter.h"
#include "common/runbatch.h"
#include "common/texts.h"

#include <QTemporaryDir>

namespace nw {
namespace {

using test::RecordingReporter;
using test::u;
using test::World;

const char* const kRegex = "Regulären Ausdruck ersetzen";
const char* const kCounter = "Zähler einfügen";

PlanRequest modification(const QStringList& entries, const char* name, const QString& p1,
                         const QString& p2, NamePart part = NamePart::Whole) {
    ModificationSettings settings{u(name), p1, p2};
    settings.part = part;
    return test::modificationRequest(entries, settings, Random(1), 1);
}

BatchPlan planOf(World& w, PlanRequest request) {
    request.resolveChains = true;
    return makePlan(w.fs(), request, test::german(), PlanOptions::forRun(true));
}

class RegexBatch : public ::testing::TestWithParam<bool> {
  protected:
    QTemporaryDir state;
    JournalStore store{state.path() + QStringLiteral("/namwandel")};
};

// Groups put back in another order (a branch reset numbers both
// alternatives alike), umlauts as word characters, a name
// without a match left alone; the count as "Ausdruck ersetzen" counts it.
TEST_P(RegexBatch, RenamesOnDiskCountsMatchesAndUndoes) {
    World w(GetParam());
    const QStringList entries = {w.file("IMG_0007.jpg", 1), w.file("Notiz.txt", 2),
                                 w.file(u("Müller, Jörg.pdf"), 3), w.file("DSC_12.jpeg", 4)};
    const auto before = w.tags();
    PlanRequest request =
        modification(entries, kRegex, u("^(?|(IMG|DSC)_0*(\\d+)|(\\w+), (\\w+))"), u("$2 $1"));
    RecordingReporter reporter;
    const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {true, &store});
    EXPECT_EQ(run.result.renamed, 3);
    EXPECT_EQ(run.result.failed, 0);
    const std::map<QString, int> after = {
        {u("7 IMG.jpg"), 1}, {u("Notiz.txt"), 2}, {u("Jörg Müller.pdf"), 3}, {u("12 DSC.jpeg"), 4}};
    EXPECT_EQ(w.tags(), after);
    EXPECT_EQ(run.plan.steps[1].cls, StepClass::Passed);
    EXPECT_EQ(reporter.countTexts.last(), u("Ausdruck 3 mal ersetzt."));

    RecordingReporter undoReporter;
    const UndoResult undo = undoLatest(w.fs(), store, undoReporter);
    EXPECT_EQ(undo.notRestored, 0) << undo.message.toStdString();
    EXPECT_EQ(w.tags(), before);
}

// The same count texts as "Ausdruck ersetzen" gives for the same matches.
TEST_P(RegexBatch, CountTextsMatchThoseOfAusdruckErsetzen) {
    QStringList texts[2];
    const char* const items[2] = {"Ausdruck ersetzen", kRegex};
    for (int k = 0; k < 2; ++k) {
        World w(GetParam());
        const QStringList entries = {w.file("a1.txt"), w.file("b.txt"), w.file("a2.txt")};
        PlanRequest request = modification(entries, items[k], u("a"), u("x"));
        RecordingReporter reporter;
        test::runBatch(w.fs(), request, reporter);
        EXPECT_EQ(w.names(), QStringList({u("b.txt"), u("x1.txt"), u("x2.txt")})) << items[k];
        texts[k] = reporter.countTexts;
    }
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_FALSE(texts[1].isEmpty());
}

// A pattern that does not compile stops the batch at its first entry,
// before anything changes, with the reason and its place.
TEST_P(RegexBatch, APatternThatDoesNotCompileChangesNothing) {
    World w(GetParam());
    const QStringList entries = {w.file("a(b.txt", 1), w.file("b.txt", 2)};
    const auto before = w.tags();
    PlanRequest request = modification(entries, kRegex, u("a(b"), u("x"));
    RecordingReporter reporter;
    const test::BatchRun run = test::runBatch(w.fs(), request, reporter);
    EXPECT_EQ(run.plan.run, BatchPlan::Run::Stop);
    EXPECT_EQ(run.plan.stopMessage,
              u("Ungültiger regulärer Ausdruck: missing closing parenthesis (Stelle 4)"));
    EXPECT_TRUE(run.result.stopped);
    EXPECT_EQ(run.result.renamed, 0);
    EXPECT_EQ(w.tags(), before);
}

// Each row a plan of its own, on one entry in memory: the part acted on,
// positions and lengths within it, the rest kept, and the refusals.
TEST(NamePartPlans, EachModificationActsOnTheChosenPartOnly) {
    struct Case {
        const char* modification;
        const char* p1;
        const char* p2;
        NamePart part;
        const char* name;
        const char* expected;  // the new name
        StepClass cls;
    };
    const NamePart whole = NamePart::Whole;
    const NamePart stem = NamePart::Stem;
    const NamePart ext = NamePart::Extension;
    const Case cases[] = {
        {kRegex, "e", "3", whole, "Rede.e", "R3d3.3", StepClass::Ok},
        {kRegex, "e", "3", stem, "Rede.e", "R3d3.e", StepClass::Ok},
        {kRegex, "e", "3", ext, "Rede.e", "Rede.3", StepClass::Ok},
        // No extension to act on: left alone, none created.
        {kRegex, "^", "x", ext, ".bashrc", ".bashrc", StepClass::Passed},
        {kRegex, "^", "x", ext, "Bericht", "Bericht", StepClass::Passed},
        {"Alles groß schreiben", "", "", ext, "README", "README", StepClass::Passed},
        {kRegex, "^", "x", stem, ".bashrc", "x.bashrc", StepClass::Ok},
        // Several full stops: only the last one divides.
        {kRegex, "\\.", "_", stem, "archiv.tar.gz", "archiv_tar.gz", StepClass::Ok},
        {"Ausdruck einfügen", "_", "2", stem, "archiv.tar.gz", "ar_chiv.tar.gz", StepClass::Ok},
        {"Ausdruck einfügen", "_", "99", stem, "archiv.tar.gz", "archiv.tar_.gz", StepClass::Ok},
        {"Ausdruck einfügen", "x", "0", ext, "archiv.tar.gz", "archiv.tar.xgz", StepClass::Ok},
        {"Dateinamen kürzen", "3", "", stem, "archiv.tar.gz", "arc.gz", StepClass::Ok},
        {"Dateinamen kürzen", "1", "", ext, "Ärger.TXT", "Ärger.T", StepClass::Ok},
        {"Dateinamen kürzen", "3", "", whole, "Ärger.TXT", "Ärg.txt", StepClass::Ok},
        {"Alles groß schreiben", "", "", ext, "bild.jpg", "bild.JPG", StepClass::Ok},
        {"Alles groß schreiben", "", "", stem, "bild.jpg", "BILD.jpg", StepClass::Ok},
        {"Umlaute durch ue, oe, ae ersetzen", "", "", stem, "Ärger.ä", "Aerger.ä", StepClass::Ok},
        {"Ausdruck ersetzen", "ä", "ae", ext, "Ärger.ä", "Ärger.ae", StepClass::Ok},
        {kCounter, "01", "0", stem, "Bericht.pdf", "01Bericht.pdf", StepClass::Ok},
        {kCounter, "01", "99", stem, "Bericht.pdf", "Bericht01.pdf", StepClass::Ok},
        {kCounter, "aa", "1", ext, "Bericht.pdf", "Bericht.paadf", StepClass::Ok},
        // An emptied name part is an empty name; an emptied extension goes
        // with its full stop.
        {"Ausdruck löschen", "Bericht", "", stem, "Bericht.pdf", "", StepClass::InvalidName},
        {kRegex, "[aeiou]", "", stem, "aie.txt", "", StepClass::InvalidName},
        {kRegex, "^.*$", "", ext, "Bericht.pdf", "Bericht", StepClass::Ok},
        // Replacements that make no name, or one that hides the file.
        {kRegex, ".", "", whole, "ab", "", StepClass::InvalidName},
        {kRegex, "(x)?.*", "$1", whole, "ab", "", StepClass::InvalidName},
        {kRegex, "b", "/", whole, "ab", "a/", StepClass::InvalidName},
        {kRegex, "^(a)b$", "$1\\", whole, "ab", "a\\", StepClass::InvalidName},
        {kRegex, "^a", "..", stem, "a.b", "...b", StepClass::BecomesHidden},
        {kRegex, "^a$", "..", whole, "a", "..", StepClass::InvalidName},
        {kRegex, "^Bild", "", whole, "Bild.jpg", ".jpg", StepClass::BecomesHidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modification) + " / " + c.name + " / " + c.p1);
        World w(false);
        const QString entry = w.file(u(c.name));
        const BatchPlan plan =
            planOf(w, modification({entry}, c.modification, u(c.p1), u(c.p2), c.part));
        ASSERT_EQ(plan.steps.size(), 1u);
        EXPECT_EQ(plan.steps[0].newPath(), World::path(u(c.expected)));
        EXPECT_EQ(plan.steps[0].cls, c.cls) << stepClassText(plan.steps[0].cls).toStdString();
    }
}

// One counter per step in the order of the steps, not of the names; an
// entry left alone takes none.
TEST(CounterPlans, FollowTheStepsAndKeepTheOldName) {
    World w(false);
    const QStringList entries = {w.file("c.txt"), w.file("a.txt"), w.file("README"),
                                 w.file("b.txt")};
    auto newNames = [&](const char* example, const char* position, NamePart part) {
        QStringList out;
        for (const PlanStep& s :
             planOf(w, modification(entries, kCounter, u(example), u(position), part)).steps) {
            out << namePart(s.newPath());
        }
        return out;
    };
    EXPECT_EQ(newNames("098", "0", NamePart::Whole),
              QStringList({u("098c.txt"), u("099a.txt"), u("100README"), u("101b.txt")}));
    EXPECT_EQ(newNames("aaz", "99", NamePart::Stem),
              QStringList({u("caaz.txt"), u("aaba.txt"), u("READMEabb"), u("babc.txt")}));
    EXPECT_EQ(newNames("1", "0", NamePart::Extension),
              QStringList({u("c.1txt"), u("a.2txt"), u("README"), u("b.3txt")}));
    // Out-of-range positions clamp as "Ausdruck einfügen" does.
    EXPECT_EQ(newNames("7", "-5", NamePart::Whole).first(), u("7c.txt"));

    // Refused examples and positions name the field's text, as the Namen tab
    // and "Ausdruck einfügen" do.
    for (const auto& [example, position, message] :
         {std::tuple{"a1", "0", "'a1' ist kein gültiger Integerwert."},
          std::tuple{"01", "x", "'x' ist kein gültiger Integerwert."}}) {
        const BatchPlan plan =
            planOf(w, modification(entries, kCounter, u(example), u(position), NamePart::Whole));
        EXPECT_EQ(plan.run, BatchPlan::Run::Stop) << example;
        EXPECT_EQ(plan.stopMessage, u(message));
    }
}

// Sidecar files follow the row's new name under each part; each keeps its
// own extension.
TEST_P(RegexBatch, SidecarGroupsFollowThePartActedOn) {
    struct Case {
        const char* modification;
        const char* p1;
        const char* p2;
        NamePart part;
        std::map<QString, int> after;
    };
    const Case cases[] = {
        {kRegex,
         "IMG_(\\d+)",
         "Urlaub_$1",
         NamePart::Stem,
         {{u("Urlaub_0001.CR2"), 1},
          {u("Urlaub_0001.xmp"), 2},
          {u("Urlaub_0001.CR2.xmp"), 3},
          {u("notiz.txt"), 4}}},
        {kCounter,
         "1",
         "99",
         NamePart::Stem,
         {{u("IMG_00011.CR2"), 1},
          {u("IMG_00011.xmp"), 2},
          {u("IMG_00011.CR2.xmp"), 3},
          {u("notiz.txt"), 4}}},
        {kRegex,
         "CR2",
         "dng",
         NamePart::Extension,
         {{u("IMG_0001.dng"), 1},
          {u("IMG_0001.xmp"), 2},
          {u("IMG_0001.dng.xmp"), 3},
          {u("notiz.txt"), 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modification) + " " + c.p1);
        World w(GetParam());
        const QStringList entries = {w.file("IMG_0001.CR2", 1)};
        w.file("IMG_0001.xmp", 2);
        w.file("IMG_0001.CR2.xmp", 3);
        w.file("notiz.txt", 4);
        const auto before = w.tags();
        PlanRequest request = modification(entries, c.modification, u(c.p1), u(c.p2), c.part);
        request.sidecars = true;
        RecordingReporter reporter;
        const test::BatchRun run = test::runBatch(w.fs(), request, reporter, {true, &store});
        EXPECT_EQ(run.result.failed, 0);
        EXPECT_EQ(w.tags(), c.after);
        RecordingReporter undoReporter;
        const UndoResult undo = undoLatest(w.fs(), store, undoReporter);
        EXPECT_EQ(undo.notRestored, 0) << undo.message.toStdString();
        EXPECT_EQ(w.tags(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(BothWorlds, RegexBatch, ::testing::Bool(), test::worldName);

}  // namespace
}  // namespace nw
