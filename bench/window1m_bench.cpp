// The real window (offscreen) on a folder of a million empty files, each
// step against what it cannot do without in the same run: start, Ctrl+A,
// the preview, F2; how long its event loop stays away over all of them and
// a batch with its undo; and the memory it holds. Then a tree of 10,000
// folders holding a million files: the recursive marking against a plain
// walk, and how long the loop stays away during the walks. Left out of the
// plain run.
#include "app/statusbar.h"
#include "app/tform1.h"
#include "bench.h"
#include "platform/clock.h"
#include "platform/posixfilesystem.h"
#include "windowkit.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace nw::bench {
namespace {

constexpr int kEntries = 1000000;

QByteArray entryName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%07d.jpg", i);
    return QByteArray(name);
}

// Made once for all the benchmarks of a run, removed at its end.
const FileFolder& million() {
    static const FileFolder folder(kEntries, entryName);
    return folder;
}

// 100 folders of 100 folders of 100 files: 10,100 folders, a million files.
constexpr int kOuter = 100;
constexpr int kInner = 100;
constexpr int kPerFolder = 100;

const FileTree& tree() {
    static const FileTree made(kOuter, kInner, kPerFolder, entryName);
    return made;
}

// A window started in the folder, as the user starts the program there.
struct Window {
    explicit Window(const QByteArray& dir, const JournalStore* journal = nullptr)
        : in(dir), form(Services{&fs, &clock, germanLocale(), true, journal}) {}
    InFolder in;
    PosixFileSystem fs;
    Clock clock;
    TForm1 form;

    QListView* fileList() { return form.findChild<QListView*>(QStringLiteral("FileListBox1")); }
    QAction* action(const char* name) { return form.findChild<QAction*>(QLatin1String(name)); }
    QString status() { return form.findChild<StatusBar*>(QStringLiteral("sbar"))->panelText(0); }

    // Shows the window and waits until its file list is painted full.
    bool start(int rows) {
        const ListPainted painted(fileList(), rows);
        form.show();
        return waitUntil([&] { return painted.done(); });
    }
    bool selectAll(int rows) {
        action("Action1")->trigger();
        return waitUntil([&] { return form.selection().count() == rows; });
    }
    // F2, up to the listing the window keeps of what went to the clipboard.
    bool listing() {
        form.Memo1.clear();
        action("DateiundVerzeichnisstrukturinZwischenablagekopieren1")->trigger();
        return waitUntil([&] { return !form.Memo1.isEmpty(); });
    }
    // "Alle Dateien in allen Unterverzeichnissen markieren", up to the full
    // selection.
    bool markAllFiles(int files) {
        action("AlleDateieninallenUnterverzeichnissenmarkieren1")->trigger();
        return waitUntil([&] { return form.selection().count() == files; });
    }
    bool markAllFolders(int folders) {
        action("AlleUnterverzeichnissemarkieren1")->trigger();
        return waitUntil([&] { return form.selection().count() == folders; });
    }
    // Types a new text before the counter and waits until every row of the
    // preview column shows a name with it.
    bool preview(const QString& text) {
        form.findChild<QLineEdit*>(QStringLiteral("zusatz"))->setText(text);
        return waitUntil([&] {
            const BatchPlan* plan = form.preview().plan();
            const int rows = form.selection().count();
            return !form.preview().pending() && plan != nullptr &&
                   plan->steps.size() == size_t(rows) && rows > 0 &&
                   form.preview().newText(rows - 1).startsWith(text);
        });
    }
};

QStringList paths(const FileFolder& folder) {
    QStringList out;
    const QString dir = QFile::decodeName(folder.host) + QLatin1Char('/');
    for (const QString& name : readNames(folder.host))
        out << dir + name;
    return out;
}

void windowStart1m() {
    const FileFolder& folder = million();
    OffscreenApp app;
    bool full = true;
    compareBestOf(
        "window_start_1m",
        [&] {
            return timeIt([&] {
                Window w(folder.host);
                full = w.start(kEntries) && full;
            });
        },
        [&] { return timeIt([&] { sortByIcuKeys(readNames(folder.host)); }); }, 1);
    if (!full)
        std::fprintf(stderr, "window_start_1m: the list was not painted with all its rows\n");
}

void windowSelectAll1m() {
    const FileFolder& folder = million();
    OffscreenApp app;
    Window w(folder.host);
    w.start(kEntries);
    const QStringList all = paths(folder);
    bool selected = true;
    compareBestOf(
        "window_select_all_1m",
        [&] {
            w.form.selection().clear();
            return timeIt([&] { selected = w.selectAll(kEntries) && selected; });
        },
        [&] { return timeIt([&] { sortByIcuKeys(all); }); }, 1);
    if (!selected)
        std::fprintf(stderr, "window_select_all_1m: not all entries selected\n");
}

// The limit of a preview: one readdir of the folder and the same new names
// made in a bare loop.
qsizetype plainNewNames(const QByteArray& dir, const QString& text) {
    const QStringList names = readNames(dir);
    std::vector<QString> newNames;
    newNames.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        newNames.push_back(text + QStringLiteral("%1.jpg").arg(i + 1, 7, 10, QLatin1Char('0')));
    return qsizetype(newNames.size());
}

void windowPreview1m() {
    const FileFolder& folder = million();
    OffscreenApp app;
    Window w(folder.host);
    w.start(kEntries);
    w.selectAll(kEntries);
    int round = 0;
    bool complete = w.preview(QStringLiteral("Urlaub "));
    compareBestOf(
        "window_preview_1m",
        [&] {
            const QString text = QStringLiteral("Urlaub %1 ").arg(++round);
            return timeIt([&] { complete = w.preview(text) && complete; });
        },
        [&] { return timeIt([&] { plainNewNames(folder.host, QStringLiteral("Urlaub ")); }); }, 1);
    if (!complete)
        std::fprintf(stderr, "window_preview_1m: the column was not complete\n");
}

QString plainListing(const QByteArray& dir) {
    QString text;
    for (const QString& name : sortByIcuKeys(readNames(dir)))
        text += name + QStringLiteral("\r\n");
    return text;
}

void windowListing1m() {
    const FileFolder& folder = million();
    OffscreenApp app;
    Window w(folder.host);
    w.start(kEntries);
    qsizetype listed = 0;
    qsizetype plain = 0;
    compareBestOf(
        "window_listing_1m",
        [&] {
            return timeIt([&] {
                w.listing();
                listed = w.form.Memo1.size();
            });
        },
        [&] { return timeIt([&] { plain = plainListing(folder.host).size(); }); }, 1);
    if (listed < plain)
        std::fprintf(stderr, "window_listing_1m: listing shorter than the names\n");
}

// A timer that should fire every 10 ms: the longest gap between two of its
// shots, per step, is how long the window did not answer. A gap counts for
// the step in which it ends.
class Heartbeat : public QObject {
  public:
    Heartbeat() {
        clock_.start();
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            worst_[step_] = std::max(worst_[step_], now - last_);
            last_ = now;
        });
        timer_.start();
    }
    // Lets the loop run a little first, so the gap of a step that blocked
    // it ends within that step.
    void enter(const std::string& step) {
        const qint64 from = clock_.elapsed();
        waitUntil([&] { return clock_.elapsed() - from > 30; });
        if (!step_.empty())
            took_[step_] = clock_.elapsed() - began_;
        step_ = step;
        began_ = clock_.elapsed();
        if (!step.empty())
            order_.push_back(step);
    }
    qint64 worst() const {
        qint64 w = 0;
        for (const auto& [step, gap] : worst_)
            w = std::max(w, gap);
        return w;
    }
    // "step: worst gap of its duration" for each step.
    std::string steps() const {
        std::string text;
        for (const std::string& step : order_) {
            const auto gap = worst_.find(step);
            const auto took = took_.find(step);
            text += (text.empty() ? "" : ", ") + step + " " +
                    std::to_string(gap == worst_.end() ? 0 : gap->second) + " of " +
                    std::to_string(took == took_.end() ? 0 : took->second) + " ms";
        }
        return text;
    }

  private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    std::string step_;
    qint64 began_ = 0;
    std::vector<std::string> order_;
    std::map<std::string, qint64> took_;
    std::map<std::string, qint64> worst_;
};

void windowLatency1m() {
    constexpr int kRenamed = 100000;
    const FileFolder& folder = million();
    OffscreenApp app;
    QTemporaryDir state;
    const JournalStore journal(state.path());
    Heartbeat beat;
    beat.enter("start");
    bool ok = true;
    Window w(folder.host, &journal);
    ok = w.start(kEntries) && ok;
    beat.enter("Ctrl+A");
    ok = w.selectAll(kEntries) && ok;
    beat.enter("preview");
    ok = w.preview(QStringLiteral("Urlaub ")) && ok;
    beat.enter("every tenth");
    // Every tenth entry: 100,000 of the million, and their preview.
    w.form.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"))->setValue(10);
    ok = waitUntil([&] { return w.form.selection().count() == kRenamed; }) && ok;
    ok = w.preview(QStringLiteral("Urlaub ")) && ok;
    beat.enter("F2");
    ok = w.listing() && ok;
    beat.enter("rename");
    QAction* undo = w.action("LetzteAktionrueckgaengigmachen1");
    w.form.goClick();
    ok = waitUntil([&] { return undo->isEnabled() && w.form.selection().count() == 0; }) && ok;
    beat.enter("undo");
    undo->trigger();
    ok = waitUntil([&] { return w.status().startsWith(QStringLiteral("R\u00fcckg\u00e4ngig")); }) &&
         ok;
    beat.enter({});
    if (!ok)
        std::fprintf(stderr, "window_latency_1m: a step did not end as it should\n");
    std::printf("window_latency_1m: worst %lld ms\n", static_cast<long long>(beat.worst()));
    std::printf("window_latency_1m steps: %s\n", beat.steps().c_str());
    std::fflush(stdout);
}

void windowWalk1m() {
    constexpr int kFiles = kOuter * kInner * kPerFolder;
    const FileTree& root = tree();
    OffscreenApp app;
    Window w(root.host);
    w.start(0);
    bool all = true;
    qsizetype plain = 0;
    compareBestOf(
        "window_walk_1m",
        [&] {
            w.form.selection().clear();
            return timeIt([&] { all = w.markAllFiles(kFiles) && all; });
        },
        [&] { return timeIt([&] { plain = sortByIcuKeys(readTreePaths(root.host)).size(); }); }, 1);
    if (!all || plain != kFiles)
        std::fprintf(stderr, "window_walk_1m: not all files marked\n");
}

// The longest gap of the window's loop while it walks the tree: start in
// its root, all files marked, all folders marked, F2 of the root.
void windowWalkLatency1m() {
    constexpr int kFiles = kOuter * kInner * kPerFolder;
    constexpr int kFolders = kOuter + kOuter * kInner;
    const FileTree& root = tree();
    OffscreenApp app;
    Heartbeat beat;
    beat.enter("start");
    bool ok = true;
    Window w(root.host);
    ok = w.start(0) && ok;
    beat.enter("files walk");
    ok = w.markAllFiles(kFiles) && ok;
    beat.enter("folders walk");
    ok = w.markAllFolders(kFolders) && ok;
    beat.enter("F2");
    ok = w.listing() && ok;
    beat.enter({});
    if (!ok)
        std::fprintf(stderr, "window_walk_latency_1m: a step did not end as it should\n");
    std::printf("window_walk_latency_1m: worst %lld ms\n", static_cast<long long>(beat.worst()));
    std::printf("window_walk_latency_1m steps: %s\n", beat.steps().c_str());
    std::fflush(stdout);
}

// In a child process, so no earlier benchmark's heap touches the figure:
// the peak resident size of the window after start, Ctrl+A and a complete
// preview, above what the empty window holds; and each step's own peak.
// NAMWANDEL_BENCH_IN_PROCESS keeps it in this process, for heaptrack.
void windowMemory1m() {
    const FileFolder& folder = million();
    std::fflush(stdout);
    const bool inProcess = qEnvironmentVariableIsSet("NAMWANDEL_BENCH_IN_PROCESS");
    const pid_t child = inProcess ? 0 : ::fork();
    if (child < 0) {
        std::perror("fork");
        return;
    }
    if (child == 0) {
        OffscreenApp app;
        long before = -1;
        {
            const QTemporaryDir empty;
            Window w(QFile::encodeName(empty.path()));
            w.start(0);
            ::malloc_trim(0);
            before = statusBytes("VmRSS");
        }
        const auto resetPeak = [] { std::ofstream("/proc/self/clear_refs") << "5"; };
        long peak = 0;
        std::string steps;
        const auto step = [&](const char* name, bool done) {
            const long stepPeak = statusBytes("VmHWM");
            peak = std::max(peak, stepPeak);
            steps += std::string(steps.empty() ? "" : ", ") + name + " " +
                     std::to_string((stepPeak - before) / kEntries);
            resetPeak();
            return done;
        };
        resetPeak();
        Window w(folder.host);
        bool ok = step("start", w.start(kEntries));
        ok = step("Ctrl+A", w.selectAll(kEntries)) && ok;
        ok = step("preview", w.preview(QStringLiteral("Urlaub "))) && ok;
        if (!ok || before < 0 || peak < 0) {
            std::fprintf(stderr, "window_memory_1m: could not measure\n");
            ::_exit(1);
        }
        std::printf("window_memory_1m: %ld bytes per entry\n", (peak - before) / kEntries);
        std::printf("window_memory_1m steps: %s\n", steps.c_str());
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

const Register start("window_start_1m", windowStart1m, true);
const Register selectAll("window_select_all_1m", windowSelectAll1m, true);
const Register preview("window_preview_1m", windowPreview1m, true);
const Register listing("window_listing_1m", windowListing1m, true);
const Register latency("window_latency_1m", windowLatency1m, true);
const Register memory("window_memory_1m", windowMemory1m, true);
const Register walk("window_walk_1m", windowWalk1m, true);
const Register walkLatency("window_walk_latency_1m", windowWalkLatency1m, true);

}  // namespace
}  // namespace nw::bench
