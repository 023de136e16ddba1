// The apply command and the batch operations it runs.
#include "app/tform1.h"

#include "app/busypump.h"
#include "app/texts.h"
#include "batch/plan/makeplan.h"
#include "batch/rules/dates.h"
#include "batch/rules/modifications.h"
#include "batch/rules/sequential.h"
#include "platform/clock.h"
#include "selection/fileselection.h"

#include <QMessageBox>
#include <QSignalBlocker>
#include <QThreadPool>
#include <memory>

namespace nw {

// The batch reports through the window: gauge, status bar and modal boxes.
// It runs off the window's thread (see runOffThread) and always to its end.
class TForm1::Reporter : public BatchReporter {
  public:
    explicit Reporter(TForm1& form) : form_(form) { form_.pausePreview(); }
    ~Reporter() override { form_.resumePreview(); }
    void setProgressMaximum(int maximum) override { form_.Gauge1->setMaximum(maximum); }
    void setProgressPosition(int position) override { form_.Gauge1->setPosition(position); }
    void renameFailed(const QString& oldPath) override {
        // The platform's own error caption, not the program's title.
        form_.showErrorBox(renameErrorText(oldPath), texts::kErrorCaption);
    }
    void setCountText(const QString& text) override { form_.sbar->setPanelText(1, text); }

  private:
    TForm1& form_;
};

void TForm1::runOffThread(BatchReporter& window, const std::function<void(BatchReporter&)>& work) {
    WorkThread thread(window);
    working_ = true;
    thread.run([&] { work(thread.reporter()); });
    working_ = false;
}

void TForm1::goClick() {
    sbar->setPanelText(0, QString());
    if (selection_->isEmpty()) {
        sbar->setPanelText(0, texts::kNothingSelected);
        return;
    }
    if (Register2->currentWidget() == modifikationen) {
        for (QLineEdit* field : {modausdr1, modausdr2}) {
            // An empty replacement deletes what the regular expression matches.
            if (field == modausdr2 &&
                modificationByName(modifikation->currentText()) == Modification::RegexReplace) {
                continue;
            }
            if (!field->isHidden() && field->text().isEmpty()) {
                sbar->setPanelText(0, texts::kParameterMissing);
                field->setFocus();
                return;
            }
        }
        // Random-name lengths outside 0..255, or a minimum above the maximum.
        if (const auto refused = refusedParameter(modificationSettings())) {
            sbar->setPanelText(0, texts::kParameterMissing);
            (*refused == ParameterField::First ? modausdr1 : modausdr2)->setFocus();
            return;
        }
        if (refuseRegexPattern()) {
            return;
        }
    }
    Gauge1->setMaximum(selection_->count() - 1);

    // An operation stopped by a value that does not convert has shown its
    // message; the rest of the command, the final reset included, is skipped.
    bool returned = true;
    if (Register2->currentWidget() == naenderung) {
        if (alphnum->currentText() == texts::kNumeric) {
            returned = RenameNumeric();
        }
        if (returned && alphnum->currentText() == texts::kAlphabetic) {
            returned = RenameAlphabetic();
        }
    }
    if (Register2->currentWidget() == daenderung) {
        if (RadioButton2->isChecked()) {
            returned = ApplyFixedDate();
        }
        if (returned && RadioButton3->isChecked()) {
            returned = ApplyRandomDates();
        }
        if (returned && RadioButton4->isChecked()) {
            returned = ApplyCaptureDates();
        }
    }
    if (Register2->currentWidget() == modifikationen) {
        returned = ApplyNameModification();
    }
    if (returned) {
        finalReset();
    }
}

namespace {

// The rows a file list showed before are freed by a thread of the pool, so
// the window never waits for it.
void freeElsewhere(FileList::Listing&& rows) {
    constexpr qsizetype kSmall = 20000;
    if (rows.size() <= kSmall) {
        return;  // freed with the caller's copy
    }
    QThreadPool::globalInstance()->start(
        [old = std::make_shared<FileList::Listing>(std::move(rows))]() mutable { old.reset(); });
}

}  // namespace

void TForm1::finalReset() {
    selection_->clear();
    if (listed_) {
        // Read by the work that changed the disk, off the window's thread.
        fileList_->show(*listed_);
        freeElsewhere(std::move(*listed_));
        listed_.reset();
    } else {
        rereadFileList();
    }
    {
        // A plain reset of the value: the cyclic selection must not run for it.
        const QSignalBlocker block(SpinEdit1);
        SpinEdit1->setValue(0);
    }
    Gauge1->setPosition(0);
    setWindowTitle(texts::kAppTitle);
}

bool TForm1::finishBatch(const BatchResult& result) {
    if (result.stopped) {
        showErrorBox(result.message);
        return false;
    }
    return true;
}

// Every batch runs the plan the column shows, waiting for it when it is
// still on its way; the run checks each entry against the disk as it goes.
bool TForm1::RenameNumeric() {
    const std::shared_ptr<const BatchPlan> plan = planForRun(BatchKind::Numeric);
    Reporter reporter(*this);
    return runPlan(*plan, reporter);
}

QDateTime TForm1::pickerValue(const QDateEdit* picker) const {
    const QTime time = picker == DateTimePicker1   ? fixedDatePickerTime()
                       : picker == DateTimePicker2 ? rangeStartPickerTime()
                                                   : rangeEndPickerTime();
    return QDateTime(picker->date(), time);
}

bool TForm1::ApplyFixedDate() {
    const std::shared_ptr<const BatchPlan> plan = planForRun(BatchKind::FixedDate);
    Reporter reporter(*this);
    return runPlan(*plan, reporter);
}

// The dates were drawn with the plan, from the program's generator.
bool TForm1::ApplyRandomDates() {
    const std::shared_ptr<const BatchPlan> plan = planForRun(BatchKind::RandomDates);
    Reporter reporter(*this);
    return runPlan(*plan, reporter);
}

// Each file's capture time from the plan; the run counts the files it
// skips for want of one in status panel 1.
bool TForm1::ApplyCaptureDates() {
    const std::shared_ptr<const BatchPlan> plan = planForRun(BatchKind::CaptureDates);
    Reporter reporter(*this);
    return runPlan(*plan, reporter);
}

// No picker serves the capture dates: both are covered.
void TForm1::RadioButton4Click() {
    Panel3->show();
    Panel4->show();
    Panel3->raise();
    Panel4->raise();
}

void TForm1::radiobutton2Click() {
    Panel3->hide();
    Panel4->show();
    Panel4->raise();
}

void TForm1::RadioButton3Click() {
    Panel4->hide();
    Panel3->show();
    Panel3->raise();
}

void TForm1::guardPicker(QDateEdit* picker) {
    if (const std::optional<QDate> date = lowerBoundGuard(pickerValue(picker))) {
        picker->setDate(*date);
    }
}

void TForm1::DateTimePicker1Change() {
    guardPicker(DateTimePicker1);
}
void TForm1::DateTimePicker2Exit() {
    guardPicker(DateTimePicker2);
}
void TForm1::DateTimePicker3Exit() {
    guardPicker(DateTimePicker3);
}

ModificationSettings TForm1::modificationSettings() const {
    ModificationSettings settings{modifikation->currentText(), modausdr1->text(),
                                  modausdr2->text()};
    settings.part = namePartByName(giltfuer->currentText());
    return settings;
}

// Random names were drawn with the plan, the generator seeded from the time
// of day when the plan was made.
bool TForm1::ApplyNameModification() {
    const std::shared_ptr<const BatchPlan> plan = planForRun(BatchKind::Modification);
    Reporter reporter(*this);
    return runPlan(*plan, reporter);
}

bool TForm1::RenameAlphabetic() {
    const std::shared_ptr<const BatchPlan> plan = planForRun(BatchKind::Alphabetic);
    Reporter reporter(*this);
    // The example field holds the counter after the last entry, so a second
    // run continues the sequence.
    beispiel->setText(plan->exampleAfter);
    return runPlan(*plan, reporter);
}

}  // namespace nw
