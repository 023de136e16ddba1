#pragma once
// The list of selected paths, always sorted case-insensitively in the user's
// locale. Sort keys are computed once per entry and kept in one arena, so
// adding one entry costs a binary search, a bulk fill costs one sort, and a
// million entries stay small in memory.
#include "platform/collation.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QStringList>
#include <vector>

namespace nw {

class SelectionList : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit SelectionList(const QLocale& locale = QLocale::system(), QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    const QString& at(int index) const { return items_[static_cast<size_t>(index)].path; }
    QStringList paths() const;

    // Inserts one path at its sorted place (after entries that compare equal).
    void add(const QString& path);
    // Replaces the whole list by these paths, sorted; equal ones keep their
    // order.
    void assign(const QStringList& paths);
    // Replaces the whole list by these paths in depth order: fewer
    // backslashes first, the usual order among paths of the same depth. The
    // order holds until the list is next replaced or emptied; add() during it
    // places by the usual order only.
    void assignInDepthOrder(const QStringList& paths);
    void clear();

  private:
    struct Item {
        QString path;
        SortKeyArena::Handle key;
    };
    void replace(std::vector<Item>&& items, SortKeyArena&& keys, QString prefix);
    // The folder part every path starts with: the keys are those of what
    // follows it. A folder's worth of paths then costs the collation of its
    // names only, and the order is the same as that of the whole paths.
    static QString commonFolder(const QStringList& paths);
    static SortKeyArena::Handle keyOf(SortKeyArena& keys, const QString& path,
                                      const QString& prefix) {
        return keys.add(QStringView(path).mid(prefix.size()));
    }

    CaseInsensitiveCollation collation_;
    SortKeyArena keys_;
    std::vector<Item> items_;
    QString prefix_;
};

}  // namespace nw
