#include "app/tform1.h"

#include "app/accessibility.h"
#include "app/texts.h"
#include "platform/clock.h"
#include "selection/drivetree.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace nw {

TForm1::TForm1(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    selection_ = new SelectionList(services_.locale, this);
    fileList_ = new FileList(*services_.fs, services_.locale, this);
    buildControls();
    setupPreview();
    setupUndo();
    setupPresets();
    nameControls();
    setupOrder();
    if (services_.previewOffThread) {
        const auto work = [this](const std::function<void()>& job) { runAnswering(job); };
        fileList_->setLongWork(work);
        selection_->setLongWork(work);
    }
    // The file list starts out on the directory the program was started in.
    fileList_->setDirectory(services_.fs->startDirectory());
    fileList_->reload();
    FormCreate();
    describeControls(*this);
}

TForm1::~TForm1() {
    // Closing hands the focus around; no handler may run on a half-destroyed window.
    qApp->removeEventFilter(this);
    // A preview still computing reads the disk for nobody.
    previewStop_.request_stop();
    previewWatcher_->waitForFinished();
    for (QObject* child : findChildren<QObject*>()) {
        child->blockSignals(true);
    }
    selection_->disconnect(this);
}

void TForm1::FormCreate() {
    QCoreApplication::setApplicationName(texts::kAppTitle);
    FillDriveTree();
    const QDate today = services_.clock->now().toLocalTime().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today.addDays(-730));
    DateTimePicker3->setDate(today);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // A batch or undo at work rereads the list itself once it has changed the disk.
        if (s == Qt::ApplicationActive && !working_) {
            ApplicationActivate();
        }
    });
    setWindowTitle(texts::kAppTitle);
    random_.setSeed(millisecondsSinceMidnightUtc(services_.clock->now()));
    Register2->setCurrentWidget(naenderung);
}

void TForm1::ApplicationActivate() {
    // Work under way may read the file list from another thread: the
    // re-read waits for it.
    if (answering_ > 0) {
        QTimer::singleShot(50, this, [this] { ApplicationActivate(); });
        return;
    }
    rereadFileList();
    // The disk may have changed meanwhile: the column must not show an older state.
    replanNow();
}

void TForm1::rereadFileList() {
    // A box shown here must not lead to another re-read while it is open.
    if (rereading_) {
        return;
    }
    rereading_ = true;
    if (!fileList_->reload()) {
        showErrorBox(QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.")
                         .arg(fileList_->directory()));
    }
    rereading_ = false;
}

void TForm1::beendenClick() {
    close();
}

QString TForm1::CurrentDirectory() const {
    const QString caption = GroupBox2->title();
    const qsizetype count = caption.size() - 16;
    if (count <= 0) {
        return {};
    }
    return caption.mid(14, count);
}

void TForm1::SplitWorkingPath() {
    const qsizetype a = pfad.lastIndexOf(QLatin1Char('\\'));
    if (a < 0) {
        return;
    }
    dateiname = pfad.mid(a + 1);
    pfad.truncate(a + 1);
}

QStringList TForm1::selectionEntries() const {
    return selection_->paths();
}

void TForm1::showErrorBox(const QString& text, const QString& caption) {
    QMessageBox box(
        QMessageBox::Critical, caption.isEmpty() ? QCoreApplication::applicationName() : caption,
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok, this);
    box.exec();
}

}  // namespace nw
