// The directory listing for the clipboard (F2) and the recursive walks.
#include "app/tform1.h"

#include "app/busypump.h"
#include "export/listing.h"
#include "selection/recursive.h"
#include "selection/texts.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <atomic>
#include <functional>

namespace nw {

namespace {

// A walk on the window's thread keeps the window painting and shows its
// running count in the caption; Escape ends it with what it has found.
class WalkProgress : public WalkObserver {
  public:
    explicit WalkProgress(QWidget& window) : window_(window) {}
    bool directoryRead(qint64 found) override {
        if (busy_.tick()) {
            window_.setWindowTitle(WalkRunningCaption(found));
        }
        return !busy_.escapePressed();
    }
    bool ended() const { return busy_.escapePressed(); }

  private:
    QWidget& window_;
    BusyPump busy_;
};

// The same for a walk on a thread of its own: the walk leaves its count
// here, and the window's thread shows it.
class WalkCount : public WalkObserver {
  public:
    explicit WalkCount(const WorkThread& work) : work_(work) {}
    bool directoryRead(qint64 found) override {
        found_.store(found, std::memory_order_relaxed);
        if (work_.escapePressed()) {
            ended_.store(true, std::memory_order_relaxed);
            return false;
        }
        return true;
    }
    qint64 found() const { return found_.load(std::memory_order_relaxed); }
    // Whether Escape ended the walk before it had read every directory.
    bool ended() const { return ended_.load(std::memory_order_relaxed); }

  private:
    const WorkThread& work_;
    std::atomic<qint64> found_{0};
    std::atomic<bool> ended_{false};
};

// Runs walk(observer) and tells whether Escape ended it early. Where the
// file system may be read from another thread the walk runs on its own and
// the window answers throughout; otherwise it runs here, the window
// painting between directories once it has run for a while.
template <class Result>
Result runWalk(QWidget& window, bool offThread, bool& ended,
               const std::function<Result(WalkObserver*)>& walk) {
    if (!offThread) {
        WalkProgress progress(window);
        Result found = walk(&progress);
        ended = progress.ended();
        return found;
    }
    // Keys, clicks and closing held back as during a batch, Escape noted.
    WorkThread work;
    WalkCount count(work);
    // The caption counts as it does for a walk on this thread: after half a
    // second, at most every 20 ms.
    QElapsedTimer running;
    running.start();
    QTimer caption;
    caption.setInterval(20);
    qint64 shown = -1;
    QObject::connect(&caption, &QTimer::timeout, &window, [&] {
        const qint64 found = count.found();
        if (running.elapsed() >= 500 && found != shown) {
            shown = found;
            window.setWindowTitle(WalkRunningCaption(found));
        }
    });
    caption.start();
    Result found;
    work.run([&] { found = walk(&count); });
    ended = count.ended();
    return found;
}

}  // namespace

void TForm1::DateiundVerzeichnisstrukturinZwischenablagekopieren1Click() {
    copyListing(true);
}

void TForm1::Datei1Click() {
    copyListing(false);
}

void TForm1::copyListing(bool withExtensions) {
    const QString directory = fileList_->directory();
    const ListingOptions options{withExtensions, windowTitle()};
    const QDateTime now = services_.clock->now();
    // Made here: the listing's thread touches nothing of the window.
    const LocaleFormats formats(services_.locale);
    std::optional<QString> text;
    const auto list = [&] {
        text = directoryListing(*services_.fs, directory, options, now, formats);
    };
    if (services_.previewOffThread) {
        WorkThread().run(list);
    } else {
        list();
    }
    if (!text) {
        showErrorBox(
            QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.").arg(directory));
        return;
    }
    Memo1 = std::move(*text);
    QGuiApplication::clipboard()->setText(Memo1);
    sbar->setPanelText(
        0, QStringLiteral("Der Inhalt des gewählten Verzeichnisses wurde als ASCII-Text in die "
                          "Zwischenablage kopiert!!!"));
}

void TForm1::AlleUnterverzeichnissemarkieren1Click() {
    selection_->clear();
    const QString start = selectionDirectory();
    bool ended = false;
    QStringList found =
        runWalk<QStringList>(*this, services_.previewOffThread, ended, [&](WalkObserver* observer) {
            return CollectSubdirectories(*services_.fs, start, observer);
        });
    setSpinnerQuietly(0);
    setWindowTitle(ended ? SubdirectoryWalkEndedCaption(found.size())
                         : SubdirectoryCountCaption(found.size()));
    if (!found.isEmpty()) {
        // Handed over: sorted in place, nothing left to free here.
        selection_->assignInDepthOrder(std::move(found));
    }
}

void TForm1::AlleDateieninallenUnterverzeichnissenmarkieren1Click() {
    FoundFileCount = 0;
    selection_->clear();
    const QString pattern = AllFilesPattern(selectionDirectory());
    bool ended = false;
    CollectedFiles found = runWalk<CollectedFiles>(
        *this, services_.previewOffThread, ended,
        [&](WalkObserver* observer) { return CollectFiles(*services_.fs, pattern, observer); });
    FoundFileCount = found.foundFileCount;
    // Handed over: a million paths sorted in place on the sort's thread, and
    // none left to free on this one.
    selection_->assign(std::move(found.paths));
    setWindowTitle(ended ? FileWalkEndedCaption(FoundFileCount)
                         : FoundFilesCaption(FoundFileCount));
}

}  // namespace nw
