#pragma once
// Controls whose behaviour differs from the Qt widget they are built on.
#include <QDateEdit>
#include <QFrame>
#include <QListView>
#include <QPersistentModelIndex>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <cstdint>
#include <utility>
#include <vector>

namespace nw {

// A number field whose typed text is taken as it stands: no digit is
// refused for lying above the limits, text that is not a whole number counts
// as 0, and an emptied field counts as nothing and gets its value back when
// the focus leaves. The limits hold for the arrows and for leaving the
// field; with both at 0 there are none. Changing the limits never changes
// the value.
class SpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent = nullptr);
    void setLimits(int lowest, int highest);
    int lowestLimit() const { return lowest_; }
    int highestLimit() const { return highest_; }

  Q_SIGNALS:
    // The user typed text that leaves the value as it was ("0" over 0, or a
    // text that counts as 0 while it is 0): the value's own signal stays
    // silent, yet the change counts.
    void retyped();

  protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool limited() const { return lowest_ != 0 || highest_ != 0; }
    int lowest_ = 0;
    int highest_ = 0;
};

// A date field that is edited part by part, as any date field: a click or
// Home and End mark a whole part, typed digits replace it, and typing a
// separator moves on to the next part, so 17.05.1995 and 17051995 both give
// 17 May 1995. A separator right after a part that filled itself (and so
// moved on already) is passed over.
class DatePicker : public QDateEdit {
    Q_OBJECT
  public:
    explicit DatePicker(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool isSeparator(QChar c) const;
    void markCurrentSection();
    bool movedOnByTyping_ = false;
};

// A page control that can paint its page background anywhere, for covers.
class PageControl : public QTabWidget {
    Q_OBJECT
  public:
    using QTabWidget::QTabWidget;
    // Paints the page frame as this control paints it, with the painter's
    // origin at this control's top left corner.
    void paintPage(QPainter& painter) const;
};

// A blank cover on a page of a PageControl: it shows exactly the page's own
// background, so what it covers looks like empty space.
class PageCover : public QFrame {
    Q_OBJECT
  public:
    PageCover(PageControl* pages, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PageControl* pages_;
};

// A list of rows with columns under a header, looking and answering like a
// tree view without branches: one row is marked at a time, the header's
// sections are left-aligned, do not react to clicks and can be moved (all but
// the first), Left and Right scroll sideways, Home and End go to the first and
// the last row, Tab leaves the list. Unlike a tree view it lays out no item
// per row, which counts with a million rows. All rows are as high as the
// first row's texts need.
class FlatListView : public QTableView {
    Q_OBJECT
  public:
    explicit FlatListView(QWidget* parent = nullptr);
    QHeaderView* header() const { return horizontalHeader(); }

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void doItemsLayout() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void changeEvent(QEvent* event) override;

  private:
    // Gives every row the height the first row's texts need.
    void fitRowHeight();
};

// A list of names whose marks are painted from a table of its rows: Qt's
// list asks its selection model about every row it paints, which looks
// through every marked range, so with every tenth of a million rows marked
// each paint took tens of milliseconds. Rows marked by markRows() go into
// the table at once; any other change of the marks (the user's, a new
// model or rows) makes it be read anew from the selection model when next
// needed. Many separate rows reach the selection model in slices between
// events, each range costing Qt an index it keeps track of; before the
// user's next key or click on the list they are all there. Its rows are
// never hidden.
class FileListView : public QListView {
    Q_OBJECT
  public:
    explicit FileListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    // Marks exactly these rows (ascending, each once), consecutive rows as
    // one range; the selection model hears of it without a signal when
    // they come in slices.
    void markRows(const std::vector<int>& rows);
    // Hands all rows still on their way to the selection model now.
    void finishMarking();
    // The marked rows, ascending.
    std::vector<int> markedRows() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    bool plainLayout() const;
    bool marked(int row) const;
    // Reads the table from the selection model when it is not known.
    void learnMarks() const;
    void forgetMarks() { marksKnown_ = false; }
    // One slice of the ranges on their way, or of old ranges let go of.
    void continueMarking();
    void buildRanges(size_t upTo);
    void handOver();
    void letGo(QItemSelection ranges);
    void dropPending();
    mutable std::vector<std::uint64_t> marks_;  // a bit per row
    mutable bool marksKnown_ = false;
    bool marking_ = false;
    // Rows on their way to the selection model, as first and last row, and
    // the ranges made of them so far.
    std::vector<std::pair<int, int>> spans_;
    QItemSelection built_;
    // What was handed over last: while it is held, the selection model lets
    // go of it cheaply, and its indexes are dropped in slices after.
    QItemSelection handed_;
    std::vector<QItemSelection> lettingGo_;
    QTimer* slices_ = nullptr;
    QPersistentModelIndex hover_;
    QObject* modelWatch_ = nullptr;
};

}  // namespace nw
