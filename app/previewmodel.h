#pragma once
// The selection list with a second column: the name (or time) each entry
// gets from the latest batch plan. The first column is the selection list
// itself, row for row; the second shows a plan only where its step belongs
// to the row's entry, so a plan computed for an older selection never shows
// against a newer one.
#include "batch/plan.h"
#include "selection/selectionlist.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <memory>

namespace nw {

// A random batch draws its values when it runs: the column says so instead
// of showing draws the run would not repeat.
struct RandomPreview {
    bool active = false;
    QString text;  // what every row shows
};

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    PreviewModel(SelectionList& selection, const QLocale& locale, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setPlan(std::shared_ptr<const BatchPlan> plan, bool resolveChains,
                 RandomPreview random = RandomPreview());
    const BatchPlan* plan() const { return plan_.get(); }
    // Problems of the shown plan.
    int problems() const { return problems_; }

    // The texts of the second column of one row, for tests and tooltips.
    QString newText(int row) const;

  private:
    const PlanStep* stepFor(int row) const;
    SelectionList& selection_;
    QLocale locale_;
    std::shared_ptr<const BatchPlan> plan_;
    bool resolveChains_ = false;
    RandomPreview random_;
    int problems_ = 0;
};

}  // namespace nw
