/*
 * Adapts Qt widgets: a number field that enforces its limits late, a date field that moves on at
 * separators, a cover painted like the tab page beneath it, a table with one height for all rows,
 * and a list that can mark very many rows without stalling. In that list markRows fills a bit
 * table at once, and painting and queries read from it. The selection model gets the same marks as
 * ranges, built in slices by a timer if there are many. Mouse buttons, keys and model changes call
 * finishMarking first, so they meet a complete selection. A selection changed from elsewhere makes
 * the table be read anew.
 */
#include "app/controls.h"

#include <QEvent>
#include <QHeaderView>
#include <QHoverEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <algorithm>
#include <bit>
#include <limits>

namespace nw {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    // The widget's own bounds never clamp: the limits are kept here.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // textEdited fires for the user's edits and not for setText(), so restoring an emptied field
    // does not count as retyping. Typing "07" over 7 does: the text differs, the value stays.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Sent before the value follows the text; a value that changes sends
        // its own signal.
        if (!text.trimmed().isEmpty() && valueFromText(text) == value()) {
            Q_EMIT retyped();
        }
    });
}

// Leaves a value outside the new limits as it is until the next step or loss of focus. The repaint
// lets the arrows follow stepEnabled().
void SpinEdit::setLimits(int lowest, int highest) {
    lowest_ = lowest;
    highest_ = highest;
    update();
}

// Accepts even letters, which valueFromText then reads as 0. Intermediate keeps the old value
// while the field is empty.
QValidator::State SpinEdit::validate(QString& text, int&) const {
    // Empty text is no number yet, not 0; anything else counts.
    return text.trimmed().isEmpty() ? QValidator::Intermediate : QValidator::Acceptable;
}

// toInt() fails on stray characters and on numbers too large for an int, so "12a" and "3000000000"
// both yield 0.
int SpinEdit::valueFromText(const QString& text) const {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Writes digits independently of the locale, in the form that toInt() in valueFromText can read
// back.
QString SpinEdit::textFromValue(int value) const {
    return QString::number(value);
}

// Adds in 64 bits because the widget's range spans all of int: 2147483647 plus 1 would overflow,
// but here it is clamped back to the maximum. With limits 1 to 10, a step from 50 in either
// direction lands on 10. std::clamp needs lowest_ not to exceed highest_ whenever limited() holds.
void SpinEdit::stepBy(int steps) {
    qint64 next = qint64(value()) + steps;
    if (limited()) {
        next = std::clamp<qint64>(next, lowest_, highest_);
    }
    setValue(int(std::clamp<qint64>(next, minimum(), maximum())));
    selectAll();
}

// A value beyond a limit can still step back towards it: at 50 with a highest of 10, only down is
// enabled.
QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (!limited()) {
        return StepUpEnabled | StepDownEnabled;
    }
    StepEnabled enabled = StepNone;
    if (value() < highest_) {
        enabled |= StepUpEnabled;
    }
    if (value() > lowest_) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    if (text().trimmed().isEmpty()) {
        // An emptied field gets its value back; nothing changed meanwhile.
        const QSignalBlocker block(this);
        setValue(value());
        lineEdit()->setText(textFromValue(value()));
    }
    QSpinBox::focusOutEvent(event);
    // Limits are applied after the base class has finished the typed text, not during typing: with
    // 10 to 99, the 1 on the way to 15 must be allowed to stand. Signals are no longer blocked
    // here, so listeners learn of the corrected value.
    if (limited() && (value() < lowest_ || value() > highest_)) {
        setValue(std::clamp(value(), lowest_, highest_));
    }
}

// Letters are excluded first because the format contains its own field letters. For "dd.MM.yyyy"
// the full stop is a separator, while "d" and "-" are not.
bool DatePicker::isSeparator(QChar c) const {
    if (c.isLetterOrNumber() || !c.isPrint() || c.isSpace()) {
        return false;
    }
    return displayFormat().contains(c);
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    // Clicks arrive at the inner line edit, not at this widget, so they have to be watched there.
    lineEdit()->installEventFilter(this);
}

void DatePicker::markCurrentSection() {
    movedOnByTyping_ = false;
    setSelectedSection(currentSection());
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        // Once the click has placed the cursor, its part is the one marked.
        QMetaObject::invokeMethod(this, &DatePicker::markCurrentSection, Qt::QueuedConnection);
    }
    return QDateEdit::eventFilter(watched, event);
}

// A flag left from an earlier visit would swallow the first separator typed now.
void DatePicker::focusInEvent(QFocusEvent* event) {
    movedOnByTyping_ = false;
    QDateEdit::focusInEvent(event);
}

// A separator moves to the next part unless the digits have done so already. In "dd.MM.yyyy",
// typing "1." goes from day to month by the full stop. Typing "12." fills the day, the base class
// moves on by itself, and movedOnByTyping_ makes the full stop do nothing, as it would otherwise
// skip the month.
void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Shift and the keypad are allowed because separators may be typed with them. Other modifiers
    // make the key a shortcut, which is left to the base class.
    if (text.size() == 1 && isSeparator(text[0]) &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        event->accept();
        if (movedOnByTyping_) {
            movedOnByTyping_ = false;  // the part filled itself and moved on already
            return;
        }
        // In the last part there is nowhere to go; the key is still consumed.
        if (currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        return;
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    // Home and End go to the first or last part and mark it. With Shift, what the base class did
    // stands.
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            setCurrentSectionIndex(event->key() == Qt::Key_Home ? 0 : sectionCount() - 1);
            markCurrentSection();
        }
        return;
    }
    // Set anew after each ordinary key, so the flag covers just the keystroke directly after the
    // digit that moved on.
    movedOnByTyping_ = text.size() == 1 && text[0].isDigit() && currentSectionIndex() != before;
}

// Draws in this control's coordinates; a caller painting on another widget must shift the painter
// first, as PageCover does.
void PageControl::paintPage(QPainter& painter) const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    // Narrowed to the pane, because the option starts out with the whole control, tab bar
    // included.
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

// Keeps the pointer without owning it. mapTo() in paintEvent requires the control to be an
// ancestor of this cover.
PageCover::PageCover(PageControl* pages, QWidget* parent) : QFrame(parent), pages_(pages) {}

void PageCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    // Shifts the page so that the part behind the cover shows: for a cover at (20, 30) in the
    // control, the control's point (20, 30) is painted at the cover's (0, 0). The clip is set
    // before, in the cover's own coordinates.
    painter.translate(-mapTo(pages_, QPoint(0, 0)));
    pages_->paintPage(painter);
}

FlatListView::FlatListView(QWidget* parent) : QTableView(parent) {
    // Whole rows are marked, one at a time; moveCursor relies on this when it uses the sideways
    // keys for scrolling.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the table for the next widget instead of walking through the cells.
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    QHeaderView* columns = horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setSectionsMovable(true);
    columns->setFirstSectionMovable(false);
    columns->setStretchLastSection(true);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The rows' height comes from their texts alone, however low.
    rows->setMinimumSectionSize(1);
}

// Steps through the model's rows by number, without asking whether one is hidden, and stays in the
// current column. The sideways keys change the scroll position and return the current index.
QModelIndex FlatListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const QAbstractItemModel* list = model();
    const int count = list != nullptr ? list->rowCount(rootIndex()) : 0;
    if (count == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    // With nothing current yet, any cursor key goes to the first row, in the first column that is
    // shown.
    if (!current.isValid()) {
        int column = 0;
        while (column < list->columnCount(rootIndex()) - 1 && isColumnHidden(column)) {
            ++column;
        }
        return list->index(0, column, rootIndex());
    }
    // Clamping here lets the cases below pass row - 1 or row + 1 without checking the ends.
    const auto at = [&](int row) {
        return current.sibling(std::clamp(row, 0, count - 1), current.column());
    };
    const int row = current.row();
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious:
            return at(row - 1);
        case MoveDown:
        case MoveNext:
            return at(row + 1);
        case MoveHome:
            return at(0);
        case MoveEnd:
            return at(count - 1);
        // With rows 20 pixels high, a viewport of 200 and row 15 at y = 100, the lookup at y =
        // -100 finds row 5.
        case MovePageUp: {
            // The row a viewport's height above; beyond the first, the first.
            const int above = rowAt(rowViewportPosition(row) - viewport()->height());
            return at(above < 0 ? 0 : above);
        }
        // rowAt() gives -1 below the last row, which here means the end of the list.
        case MovePageDown: {
            const int below = rowAt(rowViewportPosition(row) + viewport()->height());
            return at(below < 0 ? count - 1 : below);
        }
        case MoveLeft:
        case MoveRight: {
            // The whole row is marked: sideways is only a scroll.
            QScrollBar* bar = horizontalScrollBar();
            const int step = cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep();
            // In a right-to-left layout the scroll bar's value grows the other way, so the step
            // changes its sign.
            bar->setValue(bar->value() + (isRightToLeft() ? -step : step));
            return current;
        }
    }
    return current;
}

// Measures row 0 and gives its height to all rows, which avoids asking a long list row by row but
// requires rows of equal height. The callers below run it whenever row 0, the font or the style
// may have changed.
void FlatListView::fitRowHeight() {
    const QAbstractItemModel* list = model();
    if (list == nullptr || list->rowCount(rootIndex()) == 0) {
        return;
    }
    const int height = sizeHintForRow(0);
    QHeaderView* rows = verticalHeader();
    // An unchanged height ends here, so the frequent calls cost little and cause no new layout.
    if (height <= 0 || height == rows->defaultSectionSize()) {
        return;
    }
    {
        // The header reports each row it resizes; a million reports would
        // each be queued for a repaint. The view is laid out once instead.
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(height);
    }
    // With the header muted the view has not heard of the new height, so the scroll range and the
    // repaint are requested by hand.
    updateGeometries();
    viewport()->update();
}

void FlatListView::doItemsLayout() {
    // Done first, so that the base class lays out with the right height.
    fitRowHeight();
    QTableView::doItemsLayout();
}

void FlatListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QTableView::rowsInserted(parent, start, end);
    // Only an insertion at the top puts a different row in the place that is measured; this
    // includes the first rows of an empty list.
    if (start == 0) {
        fitRowHeight();
    }
}

void FlatListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.row() == 0) {
        fitRowHeight();
    }
}

void FlatListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitRowHeight();
    }
}

namespace {

// From this many changed ranges the whole list is repainted: working out
// each range's area on screen costs more than painting the visible rows.
constexpr qsizetype kManyRanges = 64;

constexpr size_t kRowsPerWord = 64;

// A table of marks, a bit per row, with every row unmarked.
std::vector<std::uint64_t> unmarkedRows(int count) {
    // Rounds up to whole words: 64 rows need one word, 65 need two, none need none.
    return std::vector<std::uint64_t>((size_t(count) + kRowsPerWord - 1) / kRowsPerWord, 0);
}

// row must be within the count the table was made for, as nothing is checked here. Row 130 is bit
// 2 of word 2.
void setMark(std::vector<std::uint64_t>& table, int row) {
    table[size_t(row) / kRowsPerWord] |= std::uint64_t(1) << (size_t(row) % kRowsPerWord);
}

// Ranges made or dropped between two events: a few milliseconds of work.
constexpr size_t kRangesPerSlice = 4096;

}  // namespace

FileListView::FileListView(QWidget* parent) : QListView(parent), slices_(new QTimer(this)) {
    // An interval of 0 fires whenever the event loop has nothing else waiting, so input and
    // painting get their turn between slices.
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &FileListView::continueMarking);
}

// Work for the old model is dropped before the base class switches over. modelWatch_ is the
// context of all connections below, so deleting it cuts those to the previous model at once.
void FileListView::setModel(QAbstractItemModel* model) {
    dropPending();
    delete modelWatch_;
    modelWatch_ = nullptr;
    forgetMarks();
    QListView::setModel(model);
    if (model == nullptr) {
        return;
    }
    // The selection model follows moved, added and removed rows by itself
    // and empties itself on a reset without a word; the table is read anew.
    // Rows still on their way are handed over before the rows change.
    modelWatch_ = new QObject(this);
    // spans_ holds bare row numbers, which would name other rows after an insertion or a sort.
    // Once in the selection model, the marks follow their rows.
    const auto finish = [this] { finishMarking(); };
    const auto forget = [this] { forgetMarks(); };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, modelWatch_, finish);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, modelWatch_, finish);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, modelWatch_, finish);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, modelWatch_, finish);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, modelWatch_, finish);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, modelWatch_, finish);
    connect(model, &QAbstractItemModel::modelReset, modelWatch_, forget);
    connect(model, &QAbstractItemModel::layoutChanged, modelWatch_, forget);
    connect(model, &QAbstractItemModel::rowsInserted, modelWatch_, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, modelWatch_, forget);
    connect(model, &QAbstractItemModel::rowsMoved, modelWatch_, forget);
    connect(model, &QAbstractItemModel::columnsRemoved, modelWatch_, forget);
}

// Unfinished spans and the ranges in handed_ were meant for the previous selection model, so
// neither may carry over.
void FileListView::setSelectionModel(QItemSelectionModel* selectionModel) {
    dropPending();
    handed_.clear();
    forgetMarks();
    QListView::setSelectionModel(selectionModel);
}

// An empty spans_ is the sign that no marking is pending; continueMarking and finishMarking both
// go by it.
void FileListView::dropPending() {
    spans_.clear();
    letGo(std::exchange(built_, {}));
}

// Ranges hold persistent model indexes, which are slow to destroy in great numbers. They are
// queued here, and the timer frees them slice by slice.
void FileListView::letGo(QItemSelection ranges) {
    if (!ranges.isEmpty()) {
        lettingGo_.push_back(std::move(ranges));
        slices_->start();
    }
}

// Replaces all marks with the given rows and joins neighbours into spans: 3, 4, 5, 9 becomes 3 to
// 5 and 9 to 9. Ascending input gives the fewest spans. A run that reaches outside the list is
// left out whole.
void FileListView::markRows(const std::vector<int>& rows) {
    QItemSelectionModel* marks = selectionModel();
    const QAbstractItemModel* list = model();
    if (marks == nullptr || list == nullptr) {
        return;
    }
    dropPending();
    const int count = list->rowCount(rootIndex());
    std::vector<std::uint64_t> table = unmarkedRows(count);
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) {
            ++j;
        }
        if (rows[i] >= 0 && rows[j] < count) {
            spans_.emplace_back(rows[i], rows[j]);
            for (size_t k = i; k <= j; ++k) {
                setMark(table, rows[k]);
            }
        }
        i = j + 1;
    }
    // The table is complete before any range is built, so marked() and markedRows() give the new
    // marks from here on, even while the slices are still running.
    marks_ = std::move(table);
    marksKnown_ = true;
    // Few spans are handed over at once. marking_ tells selectionChanged that the change comes
    // from here, so it keeps the table just filled, and it leaves the selection model's signals
    // on.
    if (spans_.size() <= kRangesPerSlice) {
        buildRanges(spans_.size());
        marking_ = true;
        handOver();
        marking_ = false;
        return;
    }
    // The table paints the new marks meanwhile.
    viewport()->update();
    slices_->start();
}

// Continues where the last slice ended, as built_[i] always belongs to spans_[i]: with 4096 ranges
// built and upTo 8192, it adds 4096 to 8191.
void FileListView::buildRanges(size_t upTo) {
    const QAbstractItemModel* list = model();
    const int column = modelColumn();
    const QModelIndex root = rootIndex();
    // Reserves for all spans at the start, so that later slices do not copy the ranges already
    // built.
    built_.reserve(qsizetype(spans_.size()));
    for (size_t i = size_t(built_.size()); i < upTo; ++i) {
        // Appended as they are: QItemSelection::select checks each range's
        // parents through the proxy model, a tenth of the time of a hundred
        // thousand of them.
        const auto [top, bottom] = spans_[i];
        const QModelIndex first = list->index(top, column, root);
        // A single row uses one index for both ends and saves a second lookup in the model.
        built_.append(bottom == top
                          ? QItemSelectionRange(first)
                          : QItemSelectionRange(first, list->index(bottom, column, root)));
    }
}

void FileListView::handOver() {
    QItemSelectionModel* marks = selectionModel();
    // Emptied first, then selected: Qt works out what changed between an
    // old and a new selection range against range, which for every tenth
    // row of a million (100,000 ranges) takes minutes; against an empty
    // selection it is one pass. Slices come after the program's marks were
    // announced; the selection model tells no one again.
    {
        // A blocker on a null pointer blocks nothing, so signals are muted for a sliced hand-over
        // alone.
        const QSignalBlocker quiet(marking_ ? nullptr : marks);
        marks->clearSelection();
        if (!built_.isEmpty()) {
            marks->select(built_, QItemSelectionModel::Select);
        }
    }
    // The muted selection model caused no repaint, so it is requested here.
    if (!marking_) {
        viewport()->update();
    }
    spans_.clear();
    // built_ moves into handed_ and is left empty; the list that handed_ held before goes to
    // letGo.
    letGo(std::exchange(handed_, std::exchange(built_, {})));
}

// One timer tick: builds pending ranges first and frees old ones only when none are pending.
// 100,000 spans take 25 ticks, 24 full slices and a last one of 1,696, which also hands over.
void FileListView::continueMarking() {
    if (!spans_.empty()) {
        buildRanges(std::min(spans_.size(), size_t(built_.size()) + kRangesPerSlice));
        if (size_t(built_.size()) == spans_.size()) {
            handOver();
        }
        return;
    }
    if (lettingGo_.empty()) {
        slices_->stop();
        return;
    }
    // Removing from the end moves no remaining ranges, so a slice costs the same however long the
    // list is.
    QItemSelection& old = lettingGo_.back();
    const qsizetype n = std::min(old.size(), qsizetype(kRangesPerSlice));
    old.remove(old.size() - n, n);
    if (old.isEmpty()) {
        lettingGo_.pop_back();
    }
}

// Does in one go what the timer would have spread out; does nothing when no spans are pending.
void FileListView::finishMarking() {
    if (!spans_.empty()) {
        buildRanges(spans_.size());
        handOver();
    }
}

// Keys change the selection starting from what the selection model holds, so that has to be
// complete before the base class acts.
void FileListView::keyPressEvent(QKeyEvent* event) {
    finishMarking();
    QListView::keyPressEvent(event);
}

// Reads the table from the selection model when it is first needed after forgetMarks, so a burst
// of changes costs one reading.
void FileListView::learnMarks() const {
    if (marksKnown_) {
        return;
    }
    const QAbstractItemModel* list = model();
    const QItemSelectionModel* marks = selectionModel();
    const int count = list != nullptr ? list->rowCount(rootIndex()) : 0;
    marks_ = unmarkedRows(count);
    if (marks != nullptr && count > 0) {
        const int column = modelColumn();
        for (const QItemSelectionRange& range : marks->selection()) {
            // Ranges under another parent, or not covering the shown column, mark nothing in this
            // list.
            if (!range.isValid() || range.parent() != rootIndex() || range.left() > column ||
                range.right() < column) {
                continue;
            }
            const int last = std::min(range.bottom(), count - 1);
            for (int row = std::max(range.top(), 0); row <= last; ++row) {
                setMark(marks_, row);
            }
        }
    }
    marksKnown_ = true;
}

// The sign is tested before the table is read, since a negative row turns into a huge word index.
// A row past the end gives false.
bool FileListView::marked(int row) const {
    learnMarks();
    const size_t word = size_t(row) / kRowsPerWord;
    return row >= 0 && word < marks_.size() &&
           (marks_[word] >> (size_t(row) % kRowsPerWord) & 1) != 0;
}

std::vector<int> FileListView::markedRows() const {
    learnMarks();
    std::vector<int> rows;
    size_t total = 0;
    for (const std::uint64_t word : marks_) {
        // Counting the bits first lets the result be allocated once.
        total += size_t(std::popcount(word));
    }
    rows.reserve(total);
    for (size_t w = 0; w < marks_.size(); ++w) {
        // word & (word - 1) clears the lowest set bit, so the loop runs once per marked row and
        // yields ascending rows. Bits 2 and 5 in word 2 give 130 and 133.
        for (std::uint64_t word = marks_[w]; word != 0; word &= word - 1) {
            rows.push_back(int(w * kRowsPerWord + size_t(std::countr_zero(word))));
        }
    }
    return rows;
}

void FileListView::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected) {
    // A change not made by markRows came from the user or other code, so the table no longer
    // counts.
    if (!marking_) {
        forgetMarks();
        // The selection model holds what it still needs of them.
        letGo(std::exchange(handed_, {}));
    }
    QListView::selectionChanged(selected, deselected);
}

QRegion FileListView::visualRegionForSelection(const QItemSelection& selection) const {
    if (selection.size() > kManyRanges) {
        return viewport()->rect();
    }
    return QListView::visualRegionForSelection(selection);
}

bool FileListView::viewportEvent(QEvent* event) {
    // The row under the mouse, as the base class notes it for its own paint.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // The user's marks start from the program's.
            finishMarking();
            break;
        case QEvent::HoverMove:
        case QEvent::HoverEnter:
            hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            hover_ = QPersistentModelIndex();
            break;
        default:
            break;
    }
    return QListView::viewportEvent(event);
}

// Names the conditions under which paintEvent may paint by itself: a single column of rows from
// top to bottom, without the extras listed. Otherwise the base class paints.
bool FileListView::plainLayout() const {
    return viewMode() == ListMode && flow() == TopToBottom && !isWrapping() &&
           !alternatingRowColors() && !isSelectionRectVisible() && state() != DraggingState;
}

void FileListView::paintEvent(QPaintEvent* event) {
    const QAbstractItemModel* list = model();
    if (!plainLayout() || list == nullptr || itemDelegate() == nullptr) {
        QListView::paintEvent(event);
        return;
    }
    // As the base class paints a list, with the marks from the table.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QModelIndex root = rootIndex();
    const int column = modelColumn();
    const int count = list->rowCount(root);
    const auto rectOf = [&](int row) { return visualRect(list->index(row, column, root)); };
    // Rows not laid out yet have no rectangle; they all come after those
    // that have one.
    int first = 0;
    // Finds the first row reaching into the area by halving, about 20 steps for a million rows. It
    // relies on rows lying in ascending order; one without a rectangle counts as lying after the
    // area.
    for (int last = count; first < last;) {
        const int middle = first + (last - first) / 2;
        const QRect rect = rectOf(middle);
        if (rect.isValid() && rect.bottom() < area.top()) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const bool editing = this->state() == EditingState;
    const int widest = std::max(viewport()->size().width(), contentsSize().width()) - 2 * spacing();
    for (int row = first; row < count; ++row) {
        const QModelIndex index = list->index(row, column, root);
        const QRect rect = visualRect(index);
        // Rows below the area or not laid out yet end the loop, so the cost follows what is
        // visible and not the length of the list.
        if (!rect.isValid() || rect.top() > area.bottom()) {
            break;
        }
        if (!rect.intersects(area)) {
            continue;
        }
        option.rect = rect;
        option.rect.setWidth(std::min(widest, rect.width()));
        // option is reused for all rows, so its state is reset before each one's flags are added.
        option.state = state;
        const Qt::ItemFlags flags = list->flags(index);
        if (marked(row) && (flags & Qt::ItemIsSelectable) != 0) {
            option.state |= QStyle::State_Selected;
        }
        if (enabled) {
            if ((flags & Qt::ItemIsEnabled) == 0) {
                option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            } else {
                // Sets the colours back after a disabled row, whose group would otherwise stay in
                // the shared palette.
                option.palette.setCurrentColorGroup(QPalette::Normal);
            }
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (editing) {
                option.state |= QStyle::State_Editing;
            }
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

}  // namespace nw
