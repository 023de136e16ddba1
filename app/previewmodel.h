#pragma once
// The selection list with a second column: the name (or time) each entry
// gets from the latest batch plan. The first column is the selection list
// itself, row for row; the second shows a plan only where its step belongs
// to the row's entry, so a plan computed for an older selection never shows
// against a newer one.
#include "batch/plan/plan.h"
#include "platform/localeformats.h"
#include "selection/selectionlist.h"

#include <QAbstractTableModel>
#include <memory>

namespace nw {

// A random batch is drawn with its plan, and the run takes those draws; the
// column does not show them, only that they are random. What stands in an
// entry's way is shown as for any plan: a folder or a read-only file under
// random dates, a name that comes out empty, hidden or taken.
struct RandomPreview {
    bool active = false;
    QString text;  // what a row the plan finds fine shows
};

// What the column shows in place of a new name that is empty: never a blank
// cell, which would read as "nothing to show".
QString emptyNameMark();

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    PreviewModel(SelectionList& selection, const LocaleFormats& locale, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setPlan(std::shared_ptr<const BatchPlan> plan, bool resolveChains,
                 RandomPreview random = RandomPreview());
    const BatchPlan* plan() const { return plan_.get(); }
    // While a newer plan is on its way the header says so; the next setPlan
    // ends it. dates: the plan coming is one of dates.
    void setPending(bool pending, bool dates = false);
    bool pending() const { return pending_; }
    // Problems of the shown plan.
    int problems() const { return problems_; }

    // The texts of the second column of one row, for tests and tooltips.
    QString newText(int row) const;
    // Why the row is marked (red, or the grey of a warning); empty when it
    // is not. Also the row's accessible description.
    QString reason(int row) const;

    // The selection entry a row shows: the rows take the entries in the
    // order of the latest plan (its Reihenfolge) until the next plan or the
    // next change of the selection.
    int entryAt(int row) const { return rows_.empty() ? row : rows_[size_t(row)]; }

  private:
    const PlanStep* stepFor(int row) const;
    // Takes the row order of plan_, moving the view's indexes along.
    void takeRowOrder();
    std::vector<qint32> rows_;  // row -> selection index; empty: the same
    bool resetting_ = false;    // a change of the selection while rows_ held
    SelectionList& selection_;
    LocaleFormats locale_;
    std::shared_ptr<const BatchPlan> plan_;
    bool resolveChains_ = false;
    RandomPreview random_;
    int problems_ = 0;
    bool pending_ = false;
    bool pendingDates_ = false;
};

}  // namespace nw
