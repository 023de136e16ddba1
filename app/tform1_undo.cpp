// The safety net around the batches: every batch journaled before it acts,
// undo of the latest ones, also after a crash, redo of what was taken back,
// and the option that resolves rename chains within a batch.
#include "app/tform1.h"

#include "app/texts.h"
#include "batch/run/execute.h"
#include "batch/run/journal/redo.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"

#include <QKeySequence>
#include <QMessageBox>

namespace nw {

namespace {

const QString kResolveChainsKey = QStringLiteral("Umbenennungsketten");
const QString kSidecarsKey = QStringLiteral("Begleitdateien");

}  // namespace

void TForm1::setupUndo() {
    Umbenennungskettenaufloesen1 =
        Einstellunge1->addAction(QStringLiteral("Umbenennungsketten aufl\u00f6sen"));
    Umbenennungskettenaufloesen1->setCheckable(true);
    Umbenennungskettenaufloesen1->setChecked(
        services_.settings == nullptr ||
        services_.settings->value(kResolveChainsKey, true).toBool());
    connect(Umbenennungskettenaufloesen1, &QAction::triggered, this,
            &TForm1::Umbenennungskettenaufloesen1Click);
    Begleitdateienmitnehmen1 = Einstellunge1->addAction(QStringLiteral("Begleitdateien mitnehmen"));
    Begleitdateienmitnehmen1->setCheckable(true);
    Begleitdateienmitnehmen1->setChecked(services_.settings != nullptr &&
                                         services_.settings->value(kSidecarsKey, false).toBool());
    connect(Begleitdateienmitnehmen1, &QAction::triggered, this,
            &TForm1::Begleitdateienmitnehmen1Click);
    setupNumberDuplicates();

    Extras1->addSeparator();
    LetzteAktionrueckgaengigmachen1 =
        Extras1->addAction(QStringLiteral("Letzte Aktion r\u00fcckg\u00e4ngig machen"));
    LetzteAktionrueckgaengigmachen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(LetzteAktionrueckgaengigmachen1, &QAction::triggered, this,
            &TForm1::LetzteAktionrueckgaengigmachen1Click);
    RueckgaengiggemachteAktionwiederholen1 =
        Extras1->addAction(QStringLiteral("R\u00fcckg\u00e4ngig gemachte Aktion wiederholen"));
    RueckgaengiggemachteAktionwiederholen1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(RueckgaengiggemachteAktionwiederholen1, &QAction::triggered, this,
            &TForm1::RueckgaengiggemachteAktionwiederholen1Click);
    updateUndoAction();
}

bool TForm1::resolveChains() const {
    return Umbenennungskettenaufloesen1->isChecked();
}

void TForm1::Umbenennungskettenaufloesen1Click() {
    if (services_.settings != nullptr) {
        services_.settings->setValue(kResolveChainsKey, resolveChains());
    }
    schedulePreview();
}

bool TForm1::takeSidecars() const {
    return Begleitdateienmitnehmen1->isChecked();
}

void TForm1::Begleitdateienmitnehmen1Click() {
    if (services_.settings != nullptr) {
        services_.settings->setValue(kSidecarsKey, takeSidecars());
    }
    schedulePreview();
}

void TForm1::updateUndoAction() {
    LetzteAktionrueckgaengigmachen1->setEnabled(services_.journal != nullptr &&
                                                services_.journal->nextUndo().has_value());
    RueckgaengiggemachteAktionwiederholen1->setEnabled(services_.journal != nullptr &&
                                                       services_.journal->nextRedo().has_value());
}

bool TForm1::runPlan(const BatchPlan& plan, BatchReporter& reporter) {
    const JournalStore* const journal = services_.journal;
    const bool chains = resolveChains();
    BatchResult result;
    runOffThread(reporter, [&](BatchReporter& forward) {
        // The run looks at each entry of a date plan again just before it
        // sets its time (on a second thread, the journal taking the plan
        // part by part): an entry that became a folder, read-only or missing
        // since the column showed it is skipped. The times stay those of the
        // plan.
        std::optional<BatchPlan> looked;
        if (plan.isDates() && !plan.looksInRun) {
            looked = plan;
            looked->looksInRun = true;
        }
        if (journal != nullptr) {
            result =
                looked ? runJournaled(*services_.fs, std::move(*looked), forward, *journal, chains)
                       : runJournaled(*services_.fs, plan, forward, *journal, chains);
            journal->prune();
        } else {
            ExecuteOptions options;
            options.resolveChains = chains;
            result = looked ? executePlan(*services_.fs, std::move(*looked), forward, options)
                            : executePlan(*services_.fs, plan, forward, options);
        }
        // The final reset follows: it shows the list as the batch left it.
        if (!result.stopped || result.cutOff) {
            listed_ = fileList_->read();
        }
    });
    if (journal != nullptr) {
        updateUndoAction();
    }
    if (result.journalRefused) {
        // Refused before anything changed: a status, not an error box.
        sbar->setPanelText(0, result.message);
        return false;
    }
    if (result.cutOff) {
        // Stopped in the middle: the file list must show what ran.
        showErrorBox(result.message);
        return true;
    }
    return finishBatch(result);
}

namespace {

// The gauge shows an undo or a redo as it shows a batch.
class UndoReporter : public BatchReporter {
  public:
    explicit UndoReporter(Gauge& gauge) : gauge_(gauge) {}
    void setProgressMaximum(int maximum) override { gauge_.setMaximum(maximum); }
    void setProgressPosition(int position) override { gauge_.setPosition(position); }
    void renameFailed(const QString&) override {}
    void setCountText(const QString&) override {}

  private:
    Gauge& gauge_;
};

QString entriesText(int n) {
    return n == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Eintr\u00e4ge").arg(n);
}

}  // namespace

void TForm1::LetzteAktionrueckgaengigmachen1Click() {
    if (services_.journal == nullptr) {
        return;
    }
    sbar->setPanelText(0, QString());
    UndoReporter reporter(*Gauge1);
    pausePreview();
    UndoResult result;
    runOffThread(reporter, [&](BatchReporter& forward) {
        result = undoLatest(*services_.fs, *services_.journal, forward);
        if (!result.nothingToUndo && result.setAside.isEmpty()) {
            listed_ = fileList_->read();  // for the final reset
        }
    });
    resumePreview();
    updateUndoAction();
    if (result.nothingToUndo) {
        sbar->setPanelText(0, QStringLiteral("Nichts r\u00fcckg\u00e4ngig zu machen!"));
        return;
    }
    if (!result.setAside.isEmpty()) {
        // Nothing changed: said once, the next undo reaches the batch before.
        sbar->setPanelText(0, result.message);
        return;
    }
    sbar->setPanelText(
        0, QStringLiteral("R\u00fcckg\u00e4ngig gemacht: ") + entriesText(result.restored));
    if (!result.message.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, texts::kAppTitle, result.message, QMessageBox::Ok,
                        this);
        box.exec();
    }
    finalReset();
}

void TForm1::RueckgaengiggemachteAktionwiederholen1Click() {
    if (services_.journal == nullptr) {
        return;
    }
    sbar->setPanelText(0, QString());
    UndoReporter reporter(*Gauge1);
    pausePreview();
    const bool chains = resolveChains();
    UndoResult result;
    runOffThread(reporter, [&](BatchReporter& forward) {
        result = redoLatest(*services_.fs, *services_.journal, forward, chains);
        services_.journal->prune();
        if (!result.nothingToUndo && result.setAside.isEmpty() && !result.refused) {
            listed_ = fileList_->read();  // for the final reset
        }
    });
    resumePreview();
    updateUndoAction();
    if (result.nothingToUndo) {
        sbar->setPanelText(0, QStringLiteral("Nichts zu wiederholen!"));
        return;
    }
    if (!result.setAside.isEmpty() || result.refused) {
        // Nothing changed.
        sbar->setPanelText(0, result.message);
        return;
    }
    sbar->setPanelText(0, QStringLiteral("Wiederholt: ") + entriesText(result.restored));
    if (!result.message.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, texts::kAppTitle, result.message, QMessageBox::Ok,
                        this);
        box.exec();
    }
    finalReset();
}

void TForm1::offerUnfinishedUndo() {
    if (services_.journal == nullptr) {
        return;
    }
    // An unreadable newest journal (an empty or garbled file) is no batch to
    // offer: it is set aside, once, and the batch before counts again.
    for (std::optional<JournalInfo> next = services_.journal->nextUndo();
         next && !next->complete && !journalReadable(next->file);
         next = services_.journal->nextUndo()) {
        const QString aside = setJournalAside(next->file);
        sbar->setPanelText(0, journalSetAsideMessage(aside));
        if (aside == next->file) {
            return;  // cannot be moved: offer nothing rather than it
        }
    }
    updateUndoAction();
    if (!services_.journal->lastBatchUnfinished()) {
        return;
    }
    QMessageBox box(QMessageBox::Question, texts::kAppTitle,
                    QStringLiteral("Die letzte Aktion wurde nicht beendet. R\u00fcckg\u00e4ngig "
                                   "machen?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() == QMessageBox::Yes) {
        LetzteAktionrueckgaengigmachen1Click();
    }
}

}  // namespace nw
