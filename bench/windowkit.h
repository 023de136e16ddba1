#pragma once
// What the benchmarks of the real window share: one offscreen application,
// folders of empty files under the temporary folder, the program's start
// folder, and waiting on the window's state while its event loop runs.
#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QApplication;
class QAbstractItemView;

namespace nw::bench {

QLocale germanLocale();

// One offscreen application for a benchmark; the platform's notes would
// break up the figure lines, so they are dropped.
struct OffscreenApp {
    OffscreenApp();
    ~OffscreenApp();
    int argc = 1;
    char name[16] = "namwandel_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

// A temporary folder of `files` empty files, the i-th named name(i),
// written to disk before either side is timed.
struct FileFolder {
    FileFolder(int files, const std::function<QByteArray(int)>& name);
    QTemporaryDir tmp;
    QByteArray host;  // its canonical path
};

// A temporary tree: `outer` folders of `inner` folders of `files` empty
// files each, the files named name(i) by their running number, written to
// disk before either side is timed.
struct FileTree {
    FileTree(int outer, int inner, int files, const std::function<QByteArray(int)>& name);
    QTemporaryDir tmp;
    QByteArray host;  // its canonical path
};

// The program's start folder is the one it is started in.
struct InFolder {
    explicit InFolder(const QByteArray& dir);
    ~InFolder();
    QByteArray before;
};

// Runs the event loop until done() holds, looking every millisecond, as the
// window's own loop would run between the user's steps. False when `seconds`
// pass first.
bool waitUntil(const std::function<bool()>& done, double seconds = 1200);

// Whether a list has been painted while it held all its rows: a paint of
// its viewport that comes once the model has `rows` rows. Watch from before
// the window is shown; neither a paint of a shorter list nor a full model
// not yet painted counts.
class ListPainted : public QObject {
  public:
    ListPainted(QAbstractItemView* view, int rows);
    bool done() const { return done_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractItemView* view_;
    int rows_;
    bool done_ = false;
};

// The least any program does to sort texts in this order: ICU's German
// collation, letter case ignored (secondary strength, as the program
// collates), one byte key per text in its own buffer, the keys sorted
// bytewise.
QStringList sortByIcuKeys(const QStringList& texts);

// readdir of a folder, its names decoded, without "." and "..".
QStringList readNames(const QByteArray& dir);

// The least a walk does: every folder below dir opened by its handle
// (openat, then readdir), the paths of the files found, decoded; folders
// whose names begin with a full stop are left out, as the program leaves
// them.
QStringList readTreePaths(const QByteArray& dir);

}  // namespace nw::bench
