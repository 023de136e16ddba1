#pragma once
// The list of selected paths, always sorted case-insensitively in the user's
// locale. Sort keys are computed once per entry, so adding one entry costs a
// binary search and a bulk fill costs one sort, even with a million entries.
#include <QAbstractListModel>
#include <QCollator>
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
    // Replaces the whole list by these paths, sorted.
    void assign(const QStringList& paths);
    void clear();

  private:
    struct Item {
        QString path;
        QCollatorSortKey key;
    };
    QCollator collator_;
    std::vector<Item> items_;
};

}  // namespace nw
