#include "selection/selectionlist.h"

#include "platform/namecodec.h"

#include <algorithm>

namespace nw {

SelectionList::SelectionList(const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent), collation_(locale), keys_(collation_) {}

int SelectionList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SelectionList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole) {
        return {};
    }
    // Bytes that are not UTF-8 read as their Windows-1252 characters; the
    // path itself keeps them.
    return displayName(at(index.row()));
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
    if (items_.empty()) {
        prefix_ = commonFolder({path});
    } else if (!path.startsWith(prefix_)) {
        // A path from elsewhere: every key is made again from the folder
        // all paths share now.
        prefix_ = commonFolder({prefix_, path});
        SortKeyArena keys(collation_);
        for (Item& item : items_) {
            item.key = keyOf(keys, item.path, prefix_);
        }
        keys_.swap(keys);
    }
    const SortKeyArena::Handle key = keyOf(keys_, path, prefix_);
    auto pos = std::upper_bound(items_.begin(), items_.end(), key,
                                [this](SortKeyArena::Handle k, const Item& item) {
                                    return keys_.compare(k, item.key) < 0;
                                });
    const int row = static_cast<int>(pos - items_.begin());
    beginInsertRows(QModelIndex(), row, row);
    items_.insert(pos, Item{path, key});
    endInsertRows();
}

QString SelectionList::commonFolder(const QStringList& paths) {
    if (paths.isEmpty()) {
        return {};
    }
    // Up to and with a backslash, which forms no unit with its neighbours in
    // the collation: what follows it then orders the paths alone.
    QString prefix = paths.first().left(paths.first().lastIndexOf(QLatin1Char('\\')) + 1);
    for (const QString& path : paths) {
        while (!prefix.isEmpty() && !path.startsWith(prefix)) {
            prefix.chop(1);
            prefix.truncate(prefix.lastIndexOf(QLatin1Char('\\')) + 1);
        }
    }
    return prefix;
}

void SelectionList::assign(const QStringList& paths) {
    QString prefix = commonFolder(paths);
    SortKeyArena keys(collation_);
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths) {
        items.push_back(Item{path, keyOf(keys, path, prefix)});
    }
    // Handles grow in the order of adding, so they break ties stably without
    // the extra buffer std::stable_sort would take. Input in order already
    // (a file list in its own order, say) costs one pass.
    const auto before = [&keys](const Item& a, const Item& b) {
        const int c = keys.compare(a.key, b.key);
        return c != 0 ? c < 0 : a.key < b.key;
    };
    if (!std::is_sorted(items.begin(), items.end(), before)) {
        std::sort(items.begin(), items.end(), before);
    }
    replace(std::move(items), std::move(keys), std::move(prefix));
}

void SelectionList::assignInDepthOrder(const QStringList& paths) {
    QString prefix = commonFolder(paths);
    SortKeyArena keys(collation_);
    std::vector<Item> items;
    std::vector<std::pair<qsizetype, size_t>> order;  // depth, index
    items.reserve(static_cast<size_t>(paths.size()));
    order.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths) {
        order.emplace_back(path.count(QLatin1Char('\\')), items.size());
        items.push_back(Item{path, keyOf(keys, path, prefix)});
    }
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        const int c = keys.compare(items[a.second].key, items[b.second].key);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& o : order) {
        sorted.push_back(std::move(items[o.second]));
    }
    replace(std::move(sorted), std::move(keys), std::move(prefix));
}

void SelectionList::replace(std::vector<Item>&& items, SortKeyArena&& keys, QString prefix) {
    beginResetModel();
    items_ = std::move(items);
    keys_.swap(keys);
    prefix_ = std::move(prefix);
    endResetModel();
    // The old keys go with `keys` when the caller returns.
}

void SelectionList::clear() {
    if (items_.empty()) {
        return;
    }
    beginResetModel();
    items_.clear();
    items_.shrink_to_fit();
    keys_.clear();
    prefix_.clear();
    endResetModel();
}

}  // namespace nw
