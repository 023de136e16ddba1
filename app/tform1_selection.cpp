// Drive tree, file list and selection handlers.
#include "app/tform1.h"

#include "app/pictures.h"
#include "app/texts.h"
#include "platform/namecodec.h"
#include "platform/winpath.h"
#include "selection/drivetree.h"
#include "selection/fileselection.h"
#include "selection/texts.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QtConcurrent/QtConcurrentRun>
#include <numeric>

namespace nw {

namespace {

// A tree node's name as the file system gives it.
constexpr int kNodeNameRole = Qt::UserRole + 1;

// While long work runs, a request to close the window waits: it closes
// once the work is done, never in its middle.
class HoldClose : public QObject {
  public:
    HoldClose() { QCoreApplication::instance()->installEventFilter(this); }
    ~HoldClose() override { QCoreApplication::instance()->removeEventFilter(this); }
    HoldClose(const HoldClose&) = delete;
    HoldClose& operator=(const HoldClose&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void TForm1::runAnswering(const std::function<void()>& job) {
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(job));
    ++answering_;
    {
        const HoldClose hold;
        // Keys and clicks stay queued until the work is done; timers and
        // paints go on. A loop ended from outside (the application
        // quitting) must not end the wait.
        while (!watcher.isFinished()) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    watcher.waitForFinished();
    --answering_;
}

QString TForm1::selectionDirectory() const {
    return EffectiveDirectory(CurrentDirectory(), fileList_->directory());
}

void TForm1::setSpinnerQuietly(int value) {
    const QSignalBlocker block(SpinEdit1);
    SpinEdit1->setValue(value);
}

std::vector<int> TForm1::selectedFileListRows() const {
    return FileListBox1->markedRows();
}

void TForm1::selectFileListRows(const std::vector<int>& rows) {
    programSelecting_ = true;
    FileListBox1->markRows(rows);
    programSelecting_ = false;
}

void TForm1::assignFileListRows(std::vector<int> rows) {
    // The paths are made with the sort, off the window's thread for many
    // rows; the file list is not re-read meanwhile (see ApplicationActivate).
    const qsizetype expected = qsizetype(rows.size());
    selection_->assignMade(expected, [this, dir = selectionDirectory(), rows = std::move(rows)] {
        // Row by row: the list holds no row records to hand over whole.
        QStringList paths;
        paths.reserve(qsizetype(rows.size()));
        StringPool pool;
        for (const int row : rows) {
            if (row < 0 || row >= fileList_->rowCount()) {
                continue;
            }
            if (std::optional<QString> path = FileListEntryPath(
                    dir, fileList_->name(row), fileList_->isDirectory(row), &pool)) {
                paths.append(std::move(*path));
            }
        }
        return paths;
    });
}

void TForm1::FillDriveTree() {
    treeModel_->clear();
    for (const DriveNode& drive : DriveTreeNodes(*services_.fs)) {
        auto* item = new QStandardItem(QIcon(pictures::tree(drive.picture)), drive.text);
        item->setEditable(false);
        // A placeholder child gives every unread node its expand button.
        item->appendRow(new QStandardItem(QStringLiteral("y")));
        treeModel_->appendRow(item);
    }
}

QString TForm1::NodePath(const QModelIndex& node) const {
    QStringList labels;
    for (QModelIndex i = node; i.isValid(); i = i.parent()) {
        const QVariant name = i.data(kNodeNameRole);
        labels.prepend(name.isValid() ? name.toString() : i.data().toString());
    }
    return nw::NodePath(labels);
}

void TForm1::TreeView1Expanding(const QModelIndex& node) {
    QStandardItem* item = treeModel_->itemFromIndex(node);
    if (item == nullptr) {
        return;
    }
    TreeView1->setUpdatesEnabled(false);
    item->removeRows(0, item->rowCount());
    const QIcon folder(pictures::tree(PictureClosedFolder));
    for (const QString& label : SubdirectoryNodeLabels(*services_.fs, NodePath(node))) {
        // The name as it is on disk builds the paths; the label reads stray
        // bytes as Windows-1252.
        auto* child = new QStandardItem(folder, displayName(label));
        child->setData(label, kNodeNameRole);
        child->setEditable(false);
        child->appendRow(new QStandardItem(QStringLiteral("y")));
        item->appendRow(child);
    }
    TreeView1->setUpdatesEnabled(true);
    if (node.parent().isValid()) {
        item->setIcon(QIcon(pictures::tree(PictureOpenFolder)));
    }
}

void TForm1::chooseDirectory(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QModelIndex node;
    qsizetype reached = 0;
    for (const QString& part : parts) {
        const int rows = treeModel_->rowCount(node);
        QModelIndex next;
        for (int row = 0; row < rows && !next.isValid(); ++row) {
            const QModelIndex child = treeModel_->index(row, 0, node);
            const QVariant name = child.data(kNodeNameRole);
            if ((name.isValid() ? name.toString() : child.data().toString()) == part) {
                next = child;
            }
        }
        if (!next.isValid()) {
            break;
        }
        node = next;
        ++reached;
        if (reached < parts.size()) {
            // Opening a node reads its subdirectories.
            TreeView1->expand(node);
        }
    }
    if (node.isValid() && reached == parts.size()) {
        TreeView1->setCurrentIndex(node);
        TreeView1->scrollTo(node);
        return;
    }
    // A folder the tree does not list (a hidden one) is still the chosen
    // one: the frame names it, as the tree would have.
    changeDirectory(FrameCaptionForDirectory(path));
}

void TForm1::TreeView1Change(const QModelIndex& node) {
    changeDirectory(FrameCaption(NodePath(node)));
}

void TForm1::changeDirectory(const QString& caption) {
    const QString previousDirectory = fileList_->directory();
    GroupBox2->setTitle(caption);
    const QString target = FileListDirectoryFor(CurrentDirectory());
    if (!target.isEmpty() && !SameDirectory(target, previousDirectory)) {
        fileList_->setDirectory(target);
        if (!fileList_->reload()) {
            // The list still shows the old directory; so does the caption again.
            fileList_->setDirectory(previousDirectory);
            GroupBox2->setTitle(FrameCaptionForDirectory(previousDirectory));
            showErrorBox(
                QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.").arg(target));
            return;
        }
    }
    sbar->setPanelText(0, QString());
    sbar->setPanelText(1, QString());
    selection_->clear();
    setWindowTitle(texts::kAppTitle);
    setSpinnerQuietly(0);
    CheckBox1Click();
}

void TForm1::FileListBox1Click() {
    selection_->clear();
    if (SpinEdit1->value() != 0) {
        setWindowTitle(texts::kAppTitle);
    }
    setSpinnerQuietly(0);
    assignFileListRows(selectedFileListRows());
    {
        const QSignalBlocker block(beispiel);
        beispiel->setText(WidenCounterExample(beispiel->text(), selection_->count()));
    }
    updateExample();
    sbar->setPanelText(1, SelectionCountText(selection_->count()));
}

void TForm1::Action1Execute() {
    selection_->clear();
    std::vector<int> all(static_cast<size_t>(fileList_->rowCount()));
    std::iota(all.begin(), all.end(), 0);
    selectFileListRows(all);
    FileListBox1Click();
}

void TForm1::FileListBox1Change() {
    // The value stays: a step above the new count selects the first entry only.
    SpinEdit1->setLimits(0, fileList_->rowCount());
}

void TForm1::FilterComboBox1Change() {
    selection_->clear();
}

void TForm1::allemarkierenClick() {
    sbar->setPanelText(0, QString());
    if (fileList_->rowCount() == 0) {
        sbar->setPanelText(0, kNoEntriesMessage);
        return;
    }
    setSpinnerQuietly(1);
    SpinEdit1Change();
}

void TForm1::SpinEdit1Change() {
    const int count = fileList_->rowCount();
    if (count == 0) {
        setSpinnerQuietly(0);
        setWindowTitle(texts::kAppTitle);
        return;
    }
    const int step = SpinEdit1->value();
    if (step <= 0) {
        selection_->clear();
        setWindowTitle(texts::kAppTitle);
        selectFileListRows({});
        return;
    }
    std::vector<int> rows = CyclicPositions(step, count);
    selectFileListRows(rows);
    assignFileListRows(std::move(rows));
    setWindowTitle(CyclicCountCaption(selection_->count()));
}

void TForm1::verzeichnisseanzeigenClick() {
    const quint32 types = kDefaultFileTypes |
                          (verzeichnisseanzeigen->isChecked() ? quint32(FtDirectory) : 0u) |
                          (verstecktedateienanzeigen->isChecked() ? quint32(FtHidden) : 0u);
    fileList_->setFileTypes(types);
    rereadFileList();
}

void TForm1::verstecktedateienanzeigenClick() {
    verzeichnisseanzeigenClick();
}

}  // namespace nw
