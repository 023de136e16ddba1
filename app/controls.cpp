#include "app/controls.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <algorithm>
#include <limits>

namespace nw {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    // The widget's own bounds never clamp: the limits are kept here.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Sent before the value follows the text; a value that changes sends
        // its own signal.
        if (!text.trimmed().isEmpty() && valueFromText(text) == value()) {
            Q_EMIT retyped();
        }
    });
}

void SpinEdit::setLimits(int lowest, int highest) {
    lowest_ = lowest;
    highest_ = highest;
    update();
}

QValidator::State SpinEdit::validate(QString& text, int&) const {
    // Empty text is no number yet, not 0; anything else counts.
    return text.trimmed().isEmpty() ? QValidator::Intermediate : QValidator::Acceptable;
}

int SpinEdit::valueFromText(const QString& text) const {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString SpinEdit::textFromValue(int value) const {
    return QString::number(value);
}

void SpinEdit::stepBy(int steps) {
    qint64 next = qint64(value()) + steps;
    if (limited()) {
        next = std::clamp<qint64>(next, lowest_, highest_);
    }
    setValue(int(std::clamp<qint64>(next, minimum(), maximum())));
    selectAll();
}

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
    if (limited() && (value() < lowest_ || value() > highest_)) {
        setValue(std::clamp(value(), lowest_, highest_));
    }
}

bool DatePicker::isSeparator(QChar c) const {
    if (c.isLetterOrNumber() || !c.isPrint() || c.isSpace()) {
        return false;
    }
    return displayFormat().contains(c);
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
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

void DatePicker::focusInEvent(QFocusEvent* event) {
    movedOnByTyping_ = false;
    QDateEdit::focusInEvent(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1 && isSeparator(text[0]) &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        event->accept();
        if (movedOnByTyping_) {
            movedOnByTyping_ = false;  // the part filled itself and moved on already
            return;
        }
        if (currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        return;
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            setCurrentSectionIndex(event->key() == Qt::Key_Home ? 0 : sectionCount() - 1);
            markCurrentSection();
        }
        return;
    }
    movedOnByTyping_ = text.size() == 1 && text[0].isDigit() && currentSectionIndex() != before;
}

void PageControl::paintPage(QPainter& painter) const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

PageCover::PageCover(PageControl* pages, QWidget* parent) : QFrame(parent), pages_(pages) {}

void PageCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.translate(-mapTo(pages_, QPoint(0, 0)));
    pages_->paintPage(painter);
}

FlatListView::FlatListView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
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

QModelIndex FlatListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const QAbstractItemModel* list = model();
    const int count = list != nullptr ? list->rowCount(rootIndex()) : 0;
    if (count == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        int column = 0;
        while (column < list->columnCount(rootIndex()) - 1 && isColumnHidden(column)) {
            ++column;
        }
        return list->index(0, column, rootIndex());
    }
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
        case MovePageUp: {
            // The row a viewport's height above; beyond the first, the first.
            const int above = rowAt(rowViewportPosition(row) - viewport()->height());
            return at(above < 0 ? 0 : above);
        }
        case MovePageDown: {
            const int below = rowAt(rowViewportPosition(row) + viewport()->height());
            return at(below < 0 ? count - 1 : below);
        }
        case MoveLeft:
        case MoveRight: {
            // The whole row is marked: sideways is only a scroll.
            QScrollBar* bar = horizontalScrollBar();
            const int step = cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep();
            bar->setValue(bar->value() + (isRightToLeft() ? -step : step));
            return current;
        }
    }
    return current;
}

void FlatListView::fitRowHeight() {
    const QAbstractItemModel* list = model();
    if (list == nullptr || list->rowCount(rootIndex()) == 0) {
        return;
    }
    const int height = sizeHintForRow(0);
    QHeaderView* rows = verticalHeader();
    if (height <= 0 || height == rows->defaultSectionSize()) {
        return;
    }
    {
        // The header reports each row it resizes; a million reports would
        // each be queued for a repaint. The view is laid out once instead.
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(height);
    }
    updateGeometries();
    viewport()->update();
}

void FlatListView::doItemsLayout() {
    fitRowHeight();
    QTableView::doItemsLayout();
}

void FlatListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QTableView::rowsInserted(parent, start, end);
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

}  // namespace nw
