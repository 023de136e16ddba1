// The preview column of the selection list: the plan of the present tab and
// settings, computed again shortly after every change, when the window comes
// back and when a folder of the selection changes on disk, off the window's
// thread where the file system allows it. A batch runs the plan the column
// shows.
#include "app/tform1.h"

#include "app/busypump.h"
#include "app/texts.h"
#include "batch/plan/makeplan.h"
#include "batch/rules/dates.h"
#include "platform/winpath.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace nw {

namespace {

constexpr int kPreviewDelayMs = 150;
// A burst of changes in a folder (a copy, an unpacked archive) gives one
// new plan, and a steady stream one every so often.
constexpr int kFolderChangeDelayMs = 250;
// A recursive selection may span thousands of folders; the system allows
// each user only so many watches.
constexpr qsizetype kMaxWatchedFolders = 64;
// From here a plan no longer shown is freed on another thread.
constexpr size_t kFreeElsewhereFrom = 20000;

// A rename plan is classified for the run the option "Umbenennungsketten
// auflösen" makes.
void passChainOption(PlanRequest& request, bool resolveChains) {
    request.resolveChains = resolveChains;
}

// Whether two requests give the same plan; the seed of random names is left
// out, as it is taken when the plan is made.
bool sameRequest(const PlanRequest& a, const PlanRequest& b) {
    return a.kind == b.kind && a.entries == b.entries && a.naming.example == b.naming.example &&
           a.naming.addition == b.naming.addition && a.naming.extension == b.naming.extension &&
           a.modification.modification == b.modification.modification &&
           a.modification.param1 == b.modification.param1 &&
           a.modification.param2 == b.modification.param2 && a.fixedDate == b.fixedDate &&
           a.rangeStart == b.rangeStart && a.rangeEnd == b.rangeEnd && a.random == b.random &&
           a.sidecars == b.sidecars && a.order == b.order &&
           a.numberDuplicates == b.numberDuplicates;
}

bool isDateKind(BatchKind kind) {
    return kind == BatchKind::FixedDate || kind == BatchKind::RandomDates ||
           kind == BatchKind::CaptureDates;
}

// The folders that hold the entries, the first few of them.
QStringList foldersOf(const QStringList& entries) {
    QStringList folders;
    QStringView last;
    for (const QString& entry : entries) {
        const QStringView dir = directoryPartView(entry);
        if (dir == last) {
            continue;
        }
        last = dir;
        if (!folders.contains(dir)) {
            if (folders.size() == kMaxWatchedFolders) {
                break;
            }
            folders << dir.toString();
        }
    }
    return folders;
}

// Folders as large as this are watched without the window waiting.
constexpr qsizetype kWatchAsideFrom = 20000;

// The folders left unwatched while a batch, an undo or a redo runs; only the
// watcher's thread touches them.
class PausableWatcher : public QFileSystemWatcher {
  public:
    QStringList unwatched;
};

// The folder watcher on a thread of its own: the kernel's first watch on a
// folder goes over every entry of it it holds, a tenth of a second at a
// million.
class WatcherThread : public QObject {
  public:
    explicit WatcherThread(QObject* parent) : QObject(parent) {
        watcher_->moveToThread(&thread_);
        thread_.start();
        // Freed on its own thread as that ends.
        connect(&thread_, &QThread::finished, watcher_, &QObject::deleteLater);
    }
    ~WatcherThread() override {
        thread_.quit();
        thread_.wait();
    }
    WatcherThread(const WatcherThread&) = delete;
    WatcherThread& operator=(const WatcherThread&) = delete;
    QFileSystemWatcher* watcher() const { return watcher_; }

  private:
    QThread thread_;
    QFileSystemWatcher* watcher_ = new PausableWatcher;
};

}  // namespace

QStringList TForm1::watchedFolders() const {
    QStringList folders;
    QMetaObject::invokeMethod(
        folderWatcher_, [&] { folders = folderWatcher_->directories(); },
        Qt::BlockingQueuedConnection);
    return folders;
}

void TForm1::setupPreview() {
    preview_ = new PreviewModel(*selection_, LocaleFormats(services_.locale), this);
    ListBox1->setModel(preview_);
    ListBox1->header()->setStretchLastSection(true);
    ListBox1->header()->resizeSection(0, 380);

    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(kPreviewDelayMs);
    connect(previewTimer_, &QTimer::timeout, this, &TForm1::startPreview);
    previewWatcher_ = new QFutureWatcher<ComputedPlan>(this);

    folderWatcher_ = (new WatcherThread(this))->watcher();
    folderTimer_ = new QTimer(this);
    folderTimer_->setSingleShot(true);
    folderTimer_->setInterval(kFolderChangeDelayMs);
    connect(folderTimer_, &QTimer::timeout, this, &TForm1::replanNow);
    connect(folderWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A batch or an undo changes the folders itself and plans anew at
        // its end; a run waiting for its plan takes the disk as it finds it.
        if (previewPaused_ || settling_) {
            return;
        }
        // Not restarted by every change, so a folder that keeps changing
        // still gets a new plan now and then.
        if (!folderTimer_->isActive()) {
            folderTimer_->start();
        }
        markPending();
    });

    const auto later = [this] { schedulePreview(); };
    connect(selection_, &QAbstractItemModel::modelReset, this, later);
    connect(selection_, &QAbstractItemModel::rowsInserted, this, later);
    connect(selection_, &QAbstractItemModel::rowsRemoved, this, later);
    connect(Register2, &QTabWidget::currentChanged, this, later);
    for (QLineEdit* field : {beispiel, zusatz, erweiterung, modausdr1, modausdr2}) {
        connect(field, &QLineEdit::textChanged, this, later);
    }
    for (QComboBox* box : {alphnum, modifikation}) {
        connect(box, &QComboBox::currentTextChanged, this, later);
    }
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2, DateTimePicker3}) {
        connect(picker, &QDateEdit::dateChanged, this, later);
    }
    connect(RadioButton2, &QRadioButton::toggled, this, later);
    connect(RadioButton3, &QRadioButton::toggled, this, later);
    connect(RadioButton4, &QRadioButton::toggled, this, later);
}

void TForm1::schedulePreview() {
    if (!previewPaused_) {
        previewTimer_->start();
        markPending();
    }
}

void TForm1::markPending() {
    RandomPreview random;
    if (const std::optional<BatchKind> kind = previewKind(random)) {
        preview_->setPending(true, isDateKind(*kind));
    }
}

void TForm1::replanNow() {
    if (previewPaused_ || settling_) {
        return;
    }
    previewTimer_->stop();
    folderTimer_->stop();
    startPreview();
}

void TForm1::pausePreview() {
    previewPaused_ = true;
    previewTimer_->stop();
    folderTimer_->stop();
    previewStop_.request_stop();
    ++previewGeneration_;  // a plan still on its way is out of date
    setFoldersUnwatched(true);
}

void TForm1::resumePreview() {
    setFoldersUnwatched(false);
    previewPaused_ = false;
    schedulePreview();
}

// Work that changes the folders plans anew at its end, and the watcher
// ignores its changes meanwhile; watched, every rename would cost the
// kernel an event and wake the watcher's thread and then the window's. So
// the folders are unwatched while it runs and watched again after it, until
// the next plan shown says which.
void TForm1::setFoldersUnwatched(bool unwatched) {
    auto* watcher = static_cast<PausableWatcher*>(folderWatcher_);
    const auto change = [watcher, unwatched] {
        if (unwatched) {
            const QStringList watched = watcher->directories();
            if (!watched.isEmpty()) {
                watcher->unwatched = watched;
                watcher->removePaths(watched);
            }
        } else {
            if (!watcher->unwatched.isEmpty() && watcher->directories().isEmpty()) {
                watcher->addPaths(watcher->unwatched);
            }
            watcher->unwatched.clear();
        }
    };
    QMetaObject::invokeMethod(
        watcher, change,
        watchesWithoutWaiting() ? Qt::QueuedConnection : Qt::BlockingQueuedConnection);
}

bool TForm1::watchesWithoutWaiting() const {
    return selection_->count() >= kWatchAsideFrom || fileList_->rowCount() >= kWatchAsideFrom;
}

void TForm1::updatePreview() {
    previewTimer_->stop();
    folderTimer_->stop();
    startPreview();
    previewWatcher_->waitForFinished();
    QCoreApplication::sendPostedEvents(previewWatcher_);
    QCoreApplication::processEvents();
}

PlanRequest TForm1::planRequest(BatchKind kind) const {
    PlanRequest request;
    request.kind = kind;
    request.entries = selection_->paths();
    switch (kind) {
        case BatchKind::Numeric:
        case BatchKind::Alphabetic:
            request.naming = {beispiel->text(), zusatz->text(), erweiterung->text()};
            break;
        case BatchKind::Modification:
            request.modification = modificationSettings();
            // Random names reseed the generator from the time of day.
            request.randomSeed = millisecondsSinceMidnightUtc(services_.clock->now());
            request.random = random_;
            break;
        case BatchKind::FixedDate:
            request.fixedDate = DateTimePicker1->date();
            break;
        case BatchKind::RandomDates:
            request.rangeStart = pickerValue(DateTimePicker2);
            request.rangeEnd = pickerValue(DateTimePicker3);
            request.random = random_;
            break;
        case BatchKind::CaptureDates:
            break;
    }
    passChainOption(request, resolveChains());
    request.sidecars = takeSidecars();
    passOrder(request);
    request.numberDuplicates = numberDuplicates();
    return request;
}

std::optional<BatchKind> TForm1::previewKind(RandomPreview& random) const {
    if (selection_->isEmpty()) {
        return std::nullopt;
    }
    const QWidget* tab = Register2->currentWidget();
    if (tab == naenderung) {
        if (alphnum->currentText() == texts::kNumeric) {
            return BatchKind::Numeric;
        }
        if (alphnum->currentText() == texts::kAlphabetic) {
            return BatchKind::Alphabetic;
        }
    } else if (tab == daenderung) {
        if (RadioButton2->isChecked()) {
            return BatchKind::FixedDate;
        }
        if (RadioButton3->isChecked()) {
            const LocaleFormats formats(services_.locale);
            random = {true, QStringLiteral("zuf\u00e4llig (%1 bis %2)")
                                .arg(formats.shortDate(DateTimePicker2->date()),
                                     formats.shortDate(DateTimePicker3->date()))};
            return BatchKind::RandomDates;
        }
        if (RadioButton4->isChecked()) {
            return BatchKind::CaptureDates;
        }
    } else if (tab == modifikationen) {
        if (modificationByName(modifikation->currentText()) == Modification::RandomNames) {
            random = {true, QStringLiteral("zuf\u00e4llig")};
        }
        return BatchKind::Modification;
    }
    return std::nullopt;
}

void TForm1::startPreview() {
    // A newer change makes any running computation worthless.
    previewStop_.request_stop();
    previewStop_ = std::stop_source();
    const quint64 generation = ++previewGeneration_;

    RandomPreview random;
    const std::optional<BatchKind> kind = previewKind(random);
    if (!kind) {
        shown_ = ShownPlan();
        preview_->setPlan(nullptr, false);
        watchFolders({});
        return;
    }
    preview_->setPending(true, isDateKind(*kind));
    // The request holds everything by value: the worker reads no control.
    ComputedPlan start;
    start.request = planRequest(*kind);
    start.resolveChains = resolveChains();
    start.random = std::move(random);
    FileSystem* fs = services_.fs;
    const LocaleFormats locale(services_.locale);
    const PlanOptions options{previewStop_.get_token()};
    auto make = [fs, computed = std::move(start), locale, options]() mutable {
        PlanRequest request = computed.request;
        computed.plan = makePlan(*fs, request, locale, options);
        computed.randomAfter = request.random;
        computed.folders = foldersOf(request.entries);
        return std::move(computed);
    };
    if (!services_.previewOffThread) {
        showPlan(generation, make());
        return;
    }
    previewWatcher_->disconnect(this);
    connect(previewWatcher_, &QFutureWatcherBase::finished, this, [this, generation] {
        // Taken, not copied: the future would otherwise keep a
        // second set of the plan's steps until the next plan. A future
        // whose result is taken no longer counts as finished, so the
        // watcher gets an empty one, which does.
        ComputedPlan computed = previewWatcher_->future().takeResult();
        previewWatcher_->disconnect(this);
        previewWatcher_->setFuture(QFuture<ComputedPlan>());
        showPlan(generation, std::move(computed));
    });
    previewWatcher_->setFuture(QtConcurrent::run(std::move(make)));
}

void TForm1::showPlan(quint64 generation, ComputedPlan computed) {
    if (generation != previewGeneration_ || computed.plan.cancelled) {
        return;
    }
    // The plan shown so far holds a step per entry, and its request may hold
    // the last reference to an older selection: both are freed on another
    // thread, as a million of each take the window tens of milliseconds.
    std::shared_ptr<const BatchPlan> before = std::move(shown_.plan);
    PlanRequest beforeRequest = std::move(shown_.request);
    shown_.plan = std::make_shared<const BatchPlan>(std::move(computed.plan));
    shown_.request = std::move(computed.request);
    shown_.resolveChains = computed.resolveChains;
    shown_.randomAfter = computed.randomAfter;
    preview_->setPlan(shown_.plan, shown_.resolveChains, std::move(computed.random));
    watchFolders(computed.folders);
    if (before != nullptr && before->steps.size() >= kFreeElsewhereFrom) {
        QThreadPool::globalInstance()->start(
            [plan = std::move(before), request = std::move(beforeRequest)]() mutable {
                plan.reset();
                request = PlanRequest();
            });
    }
}

void TForm1::watchFolders(const QStringList& folders) {
    QSet<QString> wanted;
    for (const QString& folder : folders) {
        if (const std::optional<QString> host = services_.fs->hostDirectory(folder)) {
            wanted.insert(*host);
        }
    }
    QFileSystemWatcher* watcher = folderWatcher_;
    const auto update = [watcher, wanted] {
        const QStringList watched = watcher->directories();
        const QSet<QString> now(watched.begin(), watched.end());
        if (wanted == now) {
            return;
        }
        const QSet<QString> gone = now - wanted;
        const QSet<QString> added = wanted - now;
        if (!gone.isEmpty()) {
            watcher->removePaths(QStringList(gone.begin(), gone.end()));
        }
        if (!added.isEmpty()) {
            // A folder that cannot be watched is planned anew on the other
            // occasions only.
            watcher->addPaths(QStringList(added.begin(), added.end()));
        }
    };
    // Small folders are watched before the column shows the plan, so that
    // a change right after it is seen; large ones while the window answers.
    QMetaObject::invokeMethod(
        watcher, update,
        watchesWithoutWaiting() ? Qt::QueuedConnection : Qt::BlockingQueuedConnection);
}

void TForm1::settlePreview() {
    if (previewPaused_) {
        return;
    }
    settling_ = true;
    if (previewTimer_->isActive() || folderTimer_->isActive()) {
        previewTimer_->stop();
        folderTimer_->stop();
        startPreview();
    }
    if (!previewWatcher_->isFinished()) {
        // As long work does: the window paints, input waits.
        BusyPump busy;
        while (!previewWatcher_->isFinished()) {
            if (!busy.tick()) {
                QThread::msleep(2);
            }
        }
    }
    QCoreApplication::sendPostedEvents(previewWatcher_);
    settling_ = false;
}

std::shared_ptr<const BatchPlan> TForm1::planForRun(BatchKind kind) {
    settlePreview();
    PlanRequest request = planRequest(kind);
    const bool random = kind == BatchKind::Modification || kind == BatchKind::RandomDates;
    if (shown_.plan && shown_.resolveChains == resolveChains() &&
        sameRequest(shown_.request, request)) {
        if (random) {
            random_ = shown_.randomAfter;
        }
        return shown_.plan;
    }
    // The column shows no plan for these settings (a batch or an undo is
    // running, or the tab shows another kind): the plan is made here.
    const PlanOptions options = isDateKind(kind) ? PlanOptions::forRun() : PlanOptions();
    auto plan = std::make_shared<const BatchPlan>(
        makePlan(*services_.fs, request, LocaleFormats(services_.locale), options));
    if (random) {
        random_ = request.random;
    }
    return plan;
}

}  // namespace nw
