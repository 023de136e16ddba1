// The real window on the offscreen platform: its start in a folder of
// 150,000 files up to its painted file list, and a numeric renaming of 100,000 files from Ctrl+A to
// the end of the final reset.
#include "app/tform1.h"
#include "bench.h"
#include "platform/clock.h"
#include "platform/collation.h"
#include "platform/posixfilesystem.h"
#include "windowkit.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace nw::bench {
namespace {

// Names of the folders of the window benchmarks.
std::function<QByteArray(int)> numbered(const char* prefix) {
    // The returned function captures only the pointer, so the prefix must outlive it; the callers
    // here pass string literals. With "IMG_" and 42 it gives IMG_0000042.jpg.
    return [prefix](int i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%07d.jpg", prefix, i);
        return QByteArray(name);
    };
}

// The count includes "." and "..", which are not filtered out, so a folder of 150,000 files gives
// 150,002. A folder that cannot be opened gives 0.
qsizetype readAndSort(const QByteArray& dir, const CaseInsensitiveCollation& collation) {
    DIR* d = ::opendir(dir.constData());
    if (d == nullptr)
        return 0;
    SortKeyArena keys(collation);
    std::vector<std::pair<SortKeyArena::Handle, QString>> names;
    while (const dirent* e = ::readdir(d)) {
        QString name = QFile::decodeName(e->d_name);
        // Passing both in one call is sound: std::move only casts, and the text is moved when the
        // pair is built, after add() has returned its handle.
        names.emplace_back(keys.add(name), std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(),
              [&keys](const auto& a, const auto& b) { return keys.compare(a.first, b.first) < 0; });
    return qsizetype(names.size());
}

// Up to the moment the file list has been painted with all its rows.
void windowStart150k() {
    constexpr int kFiles = 150000;
    OffscreenApp app;
    const FileFolder folder(kFiles, numbered("IMG_"));
    // Declared after the folder and so destroyed before it: the process has left the temporary
    // folder by the time that is removed.
    const InFolder in(folder.host);
    PosixFileSystem fs;
    Clock clock;
    const CaseInsensitiveCollation collation(germanLocale());
    bool shown = true;
    const auto project = [&] {
        TForm1 form(Services{&fs, &clock, germanLocale(), true});
        const ListPainted painted(form.findChild<QListView*>(QStringLiteral("FileListBox1")),
                                  kFiles);
        form.show();
        // The wait stands left of && so that it runs even after an earlier run has failed; the
        // other way round it would be skipped and the run timed without it.
        shown = waitUntil([&] { return painted.done(); }, 300) && shown;
    };
    qsizetype read = 0;
    const auto baseline = [&] { read = readAndSort(folder.host, collation); };
    project();  // warm caches for both
    baseline();
    compareBestOf(
        "window_start_150k", [&] { return timeIt(project); }, [&] { return timeIt(baseline); });
    if (!shown)
        std::fprintf(stderr, "window_start_150k: the list was not painted with all its rows\n");
}

// Each run builds its own folder, since renaming uses the old names up. Building it, showing the
// window and filling in the text stay outside the timed part. The journal is declared before the
// form, so it outlives it.
double windowRename(int files) {
    const FileFolder folder(files, numbered("f"));
    const InFolder in(folder.host);
    PosixFileSystem fs;
    Clock clock;
    // As the program runs: previews on a worker, every batch journaled.
    QTemporaryDir state;
    const JournalStore journal(state.path());
    TForm1 form(Services{&fs, &clock, germanLocale(), true, &journal});
    form.show();
    QApplication::processEvents();
    form.findChild<QLineEdit*>(QStringLiteral("zusatz"))->setText(QStringLiteral("Urlaub "));
    const double t = timeIt([&] {
        form.findChild<QAction*>(QStringLiteral("Action1"))->trigger();  // Ctrl+A
        form.goClick();
    });
    // Too few rows only prints a note; the measured time is returned all the same.
    if (form.fileList().rowCount() < files)
        std::fprintf(stderr, "window_rename_100k: file list not re-read\n");
    return t;
}

// The same renaming as bare system calls, with the paths formatted inside the timed part.
double plainRenames(int files) {
    const FileFolder folder(files, numbered("f"));
    char from[4096];
    char to[4096];
    int failures = 0;
    const double t = timeIt([&] {
        for (int i = 0; i < files; ++i) {
            std::snprintf(from, sizeof from, "%s/f%07d.jpg", folder.host.constData(), i);
            // Numbers start at 1: f0000000.jpg becomes "Urlaub 000001.jpg", and the last of
            // 100,000 files fills all six digits.
            std::snprintf(to, sizeof to, "%s/Urlaub %06d.jpg", folder.host.constData(), i + 1);
            // RENAME_NOREPLACE makes the kernel refuse an existing target instead of overwriting
            // it. A failure is counted and the loop goes on.
            if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0)
                ++failures;
        }
    });
    if (failures != 0)
        std::fprintf(stderr, "baseline: %d renames failed\n", failures);
    return t;
}

// One application serves all runs, because the windows that windowRename creates need it alive.
void windowRename100k() {
    OffscreenApp app;
    constexpr int kFiles = 100000;
    compareBestOf(
        "window_rename_100k", [] { return windowRename(kFiles); },
        [] { return plainRenames(kFiles); });
}

const Register start("window_start_150k", windowStart150k);
const Register rename("window_rename_100k", windowRename100k);

}  // namespace
}  // namespace nw::bench
