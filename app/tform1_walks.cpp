// The directory listing for the clipboard (F2) and the recursive walks.
#include "app/tform1.h"

#include "app/busypump.h"
#include "export/listing.h"
#include "selection/recursive.h"
#include "selection/texts.h"

#include <QApplication>
#include <QClipboard>

namespace nw {

void TForm1::DateiundVerzeichnisstrukturinZwischenablagekopieren1Click() {
    copyListing(true);
}

void TForm1::Datei1Click() {
    copyListing(false);
}

void TForm1::copyListing(bool withExtensions) {
    const std::optional<QString> text =
        directoryListing(*services_.fs, fileList_->directory(), {withExtensions, windowTitle()},
                         services_.clock->now(), LocaleFormats(services_.locale));
    if (!text) {
        showErrorBox(QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.")
                         .arg(fileList_->directory()));
        return;
    }
    Memo1 = *text;
    QGuiApplication::clipboard()->setText(Memo1);
    sbar->setPanelText(
        0, QStringLiteral("Der Inhalt des gewählten Verzeichnisses wurde als ASCII-Text in die "
                          "Zwischenablage kopiert!!!"));
}

namespace {

// A walk keeps the window painting and shows its running count in the
// caption; Escape ends it with what it has found.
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

}  // namespace

void TForm1::AlleUnterverzeichnissemarkieren1Click() {
    selection_->clear();
    WalkProgress progress(*this);
    const QStringList found = CollectSubdirectories(*services_.fs, selectionDirectory(), &progress);
    setSpinnerQuietly(0);
    setWindowTitle(progress.ended() ? SubdirectoryWalkEndedCaption(found.size())
                                    : SubdirectoryCountCaption(found.size()));
    if (!found.isEmpty()) {
        selection_->assignInDepthOrder(found);
    }
}

void TForm1::AlleDateieninallenUnterverzeichnissenmarkieren1Click() {
    FoundFileCount = 0;
    selection_->clear();
    WalkProgress progress(*this);
    const CollectedFiles found =
        CollectFiles(*services_.fs, AllFilesPattern(selectionDirectory()), &progress);
    FoundFileCount = found.foundFileCount;
    selection_->assign(found.paths);
    setWindowTitle(progress.ended() ? FileWalkEndedCaption(FoundFileCount)
                                    : FoundFilesCaption(FoundFileCount));
}

}  // namespace nw
