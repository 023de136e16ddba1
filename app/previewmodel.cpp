/*
 * Shows the selection list beside what the latest batch plan makes of each entry. Changes of the
 * selection are passed on as this model's own signals; setPlan takes over a plan, counts its
 * problems, arranges the rows in its order and has the cells drawn again. The old plan stays after
 * the selection changes, so the cell texts go through stepFor, which hands out a step only when
 * its old path is that of the row's entry. The map rows_ leads from row to selection index and
 * must be dropped when entries come or go.
 */
#include "app/previewmodel.h"

#include "batch/plan/dedupe.h"
#include "batch/plan/sidecars.h"
#include "platform/winpath.h"

#include <QBrush>
#include <QColor>

namespace nw {

QString emptyNameMark() {
    return QStringLiteral("(leerer Name)");
}

PreviewModel::PreviewModel(SelectionList& selection, const LocaleFormats& locale, QObject* parent)
    : QAbstractTableModel(parent), selection_(selection), locale_(locale) {
    // Row for row the selection list: pass its changes on as they come. In
    // a plan's own order the rows no longer match the selection's: a change
    // of it resets the rows to its order.
    connect(&selection_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { beginResetModel(); });
    connect(&selection_, &QAbstractItemModel::modelReset, this, [this] {
        // Dropped before the reset ends, because views ask for the rows again at that moment and
        // the old indexes may lie beyond the new list.
        rows_.clear();
        endResetModel();
    });
    // Returns true when the caller is to announce the single rows. While rows_ holds an order,
    // first and last are places in the selection and no run of rows here, so a full reset is begun
    // instead.
    const auto beginChange = [this] {
        resetting_ = !rows_.empty();
        if (resetting_) {
            beginResetModel();
        }
        return !resetting_;
    };
    // The counterpart after the change: true tells the caller to end its insertion or removal. It
    // goes by resetting_, so that the end matches the begin that was sent.
    const auto endChange = [this] {
        if (!resetting_) {
            return true;
        }
        rows_.clear();
        resetting_ = false;
        endResetModel();
        return false;
    };
    // The lambdas hold copies of beginChange and endChange, which are locals of this constructor
    // and gone when the signals arrive.
    connect(&selection_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, beginChange](const QModelIndex&, int first, int last) {
                if (beginChange()) {
                    beginInsertRows(QModelIndex(), first, last);
                }
            });
    connect(&selection_, &QAbstractItemModel::rowsInserted, this, [this, endChange] {
        if (endChange()) {
            endInsertRows();
        }
    });
    connect(&selection_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, beginChange](const QModelIndex&, int first, int last) {
                if (beginChange()) {
                    beginRemoveRows(QModelIndex(), first, last);
                }
            });
    connect(&selection_, &QAbstractItemModel::rowsRemoved, this, [this, endChange] {
        if (endChange()) {
            endRemoveRows();
        }
    });
    connect(&selection_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                Q_EMIT dataChanged(index(from.row(), 0), index(to.row(), 1));
            });
    connect(&selection_, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { Q_EMIT layoutAboutToBeChanged(); });
    connect(&selection_, &QAbstractItemModel::layoutChanged, this,
            [this] { Q_EMIT layoutChanged(); });
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below its cells. The count is the selection's, as rows_ only reorders.
    return parent.isValid() ? 0 : selection_.count();
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

// Steps are taken by row, entries through entryAt: with the order {2, 0, 1}, row 0 shows entry 2,
// and the first step must carry that entry's path. Otherwise the result is null, as it is without
// a plan or with a stopped one.
const PlanStep* PreviewModel::stepFor(int row) const {
    if (!plan_ || plan_->run != BatchPlan::Run::Walk || row < 0 ||
        size_t(row) >= plan_->steps.size()) {
        return nullptr;
    }
    const PlanStep& step = plan_->steps[size_t(row)];
    return step.oldPath == selection_.at(entryAt(row)) ? &step : nullptr;
}

QString PreviewModel::newText(int row) const {
    const PlanStep* step = stepFor(row);
    if (step == nullptr) {
        // Also for a random batch stopped by its settings: the header says why.
        return random_.active && row < selection_.count() ? random_.text : QString();
    }
    // Only a step without any objection hides its draw; the others go on and show what the plan
    // found.
    if (random_.active && step->cls == StepClass::Ok) {
        return random_.text;
    }
    if (plan_->isDates()) {
        if (step->cls != StepClass::Ok) {
            return stepClassText(step->cls);
        }
        return locale_.localDateTime(step->newTime);
    }
    const QString name = namePart(step->newPath());
    return name.isEmpty() ? emptyNameMark() : name;
}

QString PreviewModel::reason(int row) const {
    const PlanStep* step = stepFor(row);
    if (step == nullptr) {
        return {};
    }
    const bool problem = isProblem(step->cls, resolveChains_);
    // With chains being resolved this class is a note and not a problem; otherwise it falls
    // through to the plan's own reason.
    if (step->cls == StepClass::TargetFreedBySelection && !problem) {
        return QStringLiteral("Ziel wird durch diese Auswahl frei: Kette wird aufgel\u00f6st");
    }
    // One reason is given, the gravest first: a problem or a hidden name comes before a missing
    // capture time, and that before the numbering.
    if (problem || step->cls == StepClass::BecomesHidden) {
        return stepReason(*plan_, row);
    }
    if (step->noCaptureTime) {
        return noCaptureTimeWarning();
    }
    if (step->numbered) {
        return numberedNote();
    }
    return {};
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= selection_.count()) {
        return {};
    }
    if (role == Qt::AccessibleDescriptionRole) {
        // On both cells: a screen reader reads the row from the one that
        // has the focus, which is mostly the first.
        const QString why = reason(index.row());
        // An empty QVariant says that there is no description, where an empty string would be a
        // value.
        return why.isEmpty() ? QVariant() : QVariant(why);
    }
    if (index.column() == 0) {
        return role == Qt::DisplayRole ? QVariant(selection_.at(entryAt(index.row()))) : QVariant();
    }
    switch (role) {
        case Qt::DisplayRole:
            return newText(index.row());
        case Qt::ToolTipRole: {
            QString why = reason(index.row());
            // The sidecar files the row takes along.
            const PlanStep* step = stepFor(index.row());
            // A step comes out of plan_, so the plan is there whenever step is not null.
            if (step != nullptr && !plan_->isDates()) {
                const QString along = sidecarSummary(*plan_, index.row());
                if (!along.isEmpty()) {
                    // The line break stands only between two texts: a row with sidecars and no
                    // reason starts with the sidecars.
                    why += (why.isEmpty() ? QString() : QStringLiteral("\n")) + along;
                }
            }
            return why.isEmpty() ? QVariant() : QVariant(why);
        }
        case Qt::ForegroundRole: {
            const PlanStep* step = stepFor(index.row());
            if (step == nullptr) {
                return {};
            }
            // Asked before the grey classes, so red wins. The empty result further down leaves the
            // view its usual colour.
            if (isProblem(step->cls, resolveChains_)) {
                return QBrush(QColor(200, 0, 0));
            }
            if (step->cls == StepClass::Unchanged || step->cls == StepClass::Passed) {
                return QBrush(QColor(128, 128, 128));
            }
            return {};
        }
        default:
            return {};
    }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    if (section == 0) {
        return QStringLiteral("Eintrag");
    }
    // Comes first, so that neither the stop message nor the problem count of the outgoing plan
    // stands in the header while the next is computed.
    if (pending_) {
        return (pendingDates_ ? QStringLiteral("Neues Datum") : QStringLiteral("Neuer Name")) +
               QStringLiteral(" (wird berechnet \u2026)");
    }
    if (plan_ && plan_->run == BatchPlan::Run::Stop) {
        return plan_->stopMessage;
    }
    QString text =
        plan_ && plan_->isDates() ? QStringLiteral("Neues Datum") : QStringLiteral("Neuer Name");
    // Three problems read "Neuer Name (3 Konflikte)". Without a plan the count is 0 and the title
    // stands alone.
    if (problems_ == 1) {
        text += QStringLiteral(" (1 Konflikt)");
    } else if (problems_ > 1) {
        text += QStringLiteral(" (%1 Konflikte)").arg(problems_);
    }
    return text;
}

// A null plan is allowed: it empties the second column and brings the rows back to the selection's
// order.
void PreviewModel::setPlan(std::shared_ptr<const BatchPlan> plan, bool resolveChains,
                           RandomPreview random) {
    plan_ = std::move(plan);
    resolveChains_ = resolveChains;
    random_ = std::move(random);
    pending_ = false;
    problems_ = plan_ ? plan_->problems(resolveChains) : 0;
    // Needs plan_ already set, and comes before dataChanged, so that views redraw the rows in
    // their new places.
    takeRowOrder();
    Q_EMIT headerDataChanged(Qt::Horizontal, 1, 1);
    // An empty list has no last row to name.
    if (selection_.count() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(selection_.count() - 1, 1));
    }
}

void PreviewModel::takeRowOrder() {
    std::vector<qint32> rows;
    // Taken only when it has one index for each entry; the order must hold every selection index
    // once, as rowOf below is filled from it.
    if (plan_ && !plan_->order.empty() && plan_->order.size() == size_t(selection_.count())) {
        rows = plan_->order;
    }
    // A plan for another selection keeps the rows as they are: its steps
    // do not show against them anyway.
    if (plan_ && !plan_->order.empty() && rows.empty()) {
        return;
    }
    // An unchanged order sends no layout signals.
    if (rows == rows_) {
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each index the view keeps (current row, selected rows) stays on its entry.
    std::vector<qint32> rowOf(size_t(selection_.count()));
    // Turns the map round, from entry to row: rows {2, 0, 1} gives rowOf {1, 2, 0}, so a current
    // row on entry 0 moves to row 1.
    for (size_t r = 0; r < rowOf.size(); ++r) {
        rowOf[size_t(rows.empty() ? qint32(r) : rows[r])] = qint32(r);
    }
    // Collected while rows_ still holds the old order, because entryAt in the loop has to find the
    // entry each index stood on. Assigning rows_ any earlier would move the selection to wrong
    // entries.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        after << index(rowOf[size_t(entryAt(i.row()))], i.column());
    }
    rows_ = std::move(rows);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PreviewModel::setPending(bool pending, bool dates) {
    // Repeated calls with the same state do not redraw the header.
    if (pending == pending_ && dates == pendingDates_) {
        return;
    }
    pending_ = pending;
    pendingDates_ = dates;
    // Only the header changes; the cells keep the last plan until setPlan brings the next.
    Q_EMIT headerDataChanged(Qt::Horizontal, 1, 1);
}

}  // namespace nw
