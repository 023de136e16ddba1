// The preview column of the selection list: the plan of the present tab and
// settings, computed again shortly after every change, off the window's
// thread where the file system allows it.
#include "app/tform1.h"

#include "app/texts.h"
#include "batch/dates.h"
#include "batch/plan.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QtConcurrent/QtConcurrentRun>

namespace nw {

namespace {

constexpr int kPreviewDelayMs = 150;

}  // namespace

void TForm1::setupPreview() {
    preview_ = new PreviewModel(*selection_, services_.locale, this);
    ListBox1->setModel(preview_);
    ListBox1->header()->setStretchLastSection(true);
    ListBox1->header()->resizeSection(0, 380);

    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(kPreviewDelayMs);
    connect(previewTimer_, &QTimer::timeout, this, &TForm1::startPreview);
    previewWatcher_ = new QFutureWatcher<BatchPlan>(this);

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
}

void TForm1::schedulePreview() {
    if (!previewPaused_) {
        previewTimer_->start();
    }
}

void TForm1::pausePreview() {
    previewPaused_ = true;
    previewTimer_->stop();
    previewStop_.request_stop();
    ++previewGeneration_;  // a plan still on its way is out of date
}

void TForm1::resumePreview() {
    previewPaused_ = false;
    schedulePreview();
}

void TForm1::updatePreview() {
    previewTimer_->stop();
    startPreview();
    previewWatcher_->waitForFinished();
    QCoreApplication::sendPostedEvents(previewWatcher_);
    QCoreApplication::processEvents();
}

void TForm1::startPreview() {
    // A newer change makes any running computation worthless.
    previewStop_.request_stop();
    previewStop_ = std::stop_source();
    const quint64 generation = ++previewGeneration_;

    // The request holds everything by value: the worker reads no control.
    PlanRequest request;
    request.entries = selection_->paths();
    std::optional<BatchKind> kind;
    RandomPreview random;
    const QWidget* tab = Register2->currentWidget();
    if (request.entries.isEmpty()) {
        // Nothing to show.
    } else if (tab == naenderung) {
        request.naming = {beispiel->text(), zusatz->text(), erweiterung->text()};
        if (alphnum->currentText() == texts::kNumeric) {
            kind = BatchKind::Numeric;
        } else if (alphnum->currentText() == texts::kAlphabetic) {
            kind = BatchKind::Alphabetic;
        }
    } else if (tab == daenderung) {
        if (RadioButton2->isChecked()) {
            kind = BatchKind::FixedDate;
            request.fixedDate = DateTimePicker1->date();
        } else if (RadioButton3->isChecked()) {
            random = {
                true,
                QStringLiteral("zuf\u00e4llig (%1 bis %2)")
                    .arg(services_.locale.toString(DateTimePicker2->date(), QLocale::ShortFormat),
                         services_.locale.toString(DateTimePicker3->date(), QLocale::ShortFormat))};
        }
    } else if (tab == modifikationen) {
        request.modification = modificationSettings();
        if (modificationByName(request.modification.modification) == Modification::RandomNames) {
            random = {true, QStringLiteral("zuf\u00e4llig")};
        } else {
            kind = BatchKind::Modification;  // draws nothing
        }
    }

    if (!kind) {
        preview_->setPlan(nullptr, false, random);
        return;
    }
    request.kind = *kind;
    request.resolveChains = resolveChains();
    const auto show = [this, generation](BatchPlan plan) {
        if (generation == previewGeneration_ && !plan.cancelled) {
            preview_->setPlan(std::make_shared<const BatchPlan>(std::move(plan)), resolveChains());
        }
    };
    FileSystem* fs = services_.fs;
    const LocaleFormats locale(services_.locale);
    const PlanOptions options{previewStop_.get_token()};
    auto make = [fs, request, locale, options]() mutable {
        return makePlan(*fs, request, locale, options);
    };
    if (!services_.previewOffThread) {
        show(make());
        return;
    }
    previewWatcher_->disconnect(this);
    connect(previewWatcher_, &QFutureWatcherBase::finished, this,
            [this, show] { show(previewWatcher_->result()); });
    previewWatcher_->setFuture(QtConcurrent::run(std::move(make)));
}

}  // namespace nw
