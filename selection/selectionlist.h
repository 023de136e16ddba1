#pragma once
// The list of selected paths, always sorted case-insensitively in the user's
// locale. A bulk fill costs one sort over byte keys that are dropped once the
// order is known; adding one entry costs a binary search with the collation
// itself. What stays per entry is its path alone, in one list that a plan's
// request shares instead of copying.
#include "platform/collation.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QStringList>

#include <functional>

namespace nw {

class SelectionList : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit SelectionList(const QLocale& locale = QLocale::system(), QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return static_cast<int>(paths_.size()); }
    bool isEmpty() const { return paths_.isEmpty(); }
    const QString& at(int index) const { return paths_.at(index); }
    // Shared, not copied: cheap for a million entries.
    QStringList paths() const { return paths_; }

    // Inserts one path at its sorted place (after entries that compare equal).
    void add(const QString& path);
    // Replaces the whole list by these paths, sorted; equal ones keep their
    // order. A list handed over (moved in) is sorted in place and kept.
    void assign(QStringList paths);
    // Replaces the whole list by these paths in depth order: fewer
    // backslashes first, the usual order among paths of the same depth. The
    // order holds until the list is next replaced or emptied; add() during it
    // places by the usual order only.
    void assignInDepthOrder(QStringList paths);
    // As assign(), with the paths made by `make`: from `expected` paths on
    // it runs within the long work, so a million paths cost the window
    // nothing to build either. `make` must read nothing the window may
    // change while it answers.
    void assignMade(qsizetype expected, const std::function<QStringList()>& make);
    void clear();

    // Runs a job and returns once it is done. The sort of a large fill is
    // such a job: it touches nothing of this list, so the window may run it
    // on another thread and keep answering meanwhile. By default it runs
    // in place.
    using LongWork = std::function<void(const std::function<void()>&)>;
    void setLongWork(LongWork work) { longWork_ = std::move(work); }

  private:
    void fill(qsizetype expected, const std::function<QStringList()>& make, bool depthOrder);
    // Replaces paths_, the old list freed on another thread when it is long:
    // a million strings take tens of milliseconds to free.
    void replacePaths(QStringList paths);
    // The folder part every path starts with: the keys are those of what
    // follows it. A folder's worth of paths then costs the collation of its
    // names only, and the order is the same as that of the whole paths.
    static QString commonFolder(const QStringList& paths);

    QLocale locale_;
    CaseInsensitiveCollation collation_;
    QStringList paths_;
    QString prefix_;
    LongWork longWork_;
};

}  // namespace nw
