#include "selection/selectionlist.h"

#include <algorithm>

namespace nw {

SelectionList::SelectionList(const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent), collator_(locale) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int SelectionList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SelectionList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole) {
        return {};
    }
    return at(index.row());
}

QStringList SelectionList::paths() const {
    QStringList result;
    result.reserve(count());
    for (const Item& item : items_) {
        result.append(item.path);
    }
    return result;
}

void SelectionList::add(const QString& path) {
    Item item{path, collator_.sortKey(path)};
    auto pos =
        std::upper_bound(items_.begin(), items_.end(), item,
                         [](const Item& a, const Item& b) { return a.key.compare(b.key) < 0; });
    const int row = static_cast<int>(pos - items_.begin());
    beginInsertRows(QModelIndex(), row, row);
    items_.insert(pos, std::move(item));
    endInsertRows();
}

void SelectionList::assign(const QStringList& paths) {
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths) {
        items.push_back(Item{path, collator_.sortKey(path)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.key.compare(b.key) < 0; });
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

void SelectionList::clear() {
    if (items_.empty()) {
        return;
    }
    beginResetModel();
    items_.clear();
    items_.shrink_to_fit();
    endResetModel();
}

}  // namespace nw
