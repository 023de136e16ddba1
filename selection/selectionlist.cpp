#include "selection/selectionlist.h"

#include "platform/namecodec.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <vector>

namespace nw {

namespace {

// Below this a second thread costs more than it saves.
constexpr qsizetype kTwoThreadsFrom = 8192;
// From here a fill is long work: a million paths take about a second.
constexpr qsizetype kLongWorkFrom = 20000;
// From here an old list is freed on another thread.
constexpr qsizetype kFreeElsewhereFrom = 20000;

// Sixteen bytes: a million of them are held while the sort runs.
struct Order {
    quint64 head;  // the first bytes of the key
    qint32 depth;  // zero unless in depth order
    qint32 index;  // in the input; breaks ties, so equal paths keep their order
};

// Whether `paths` are in order already (a file list in its own order, say),
// by the collation itself: one pass that needs no keys, whose memory a
// million paths would otherwise double for the time of the sort. Input out
// of order mostly shows it within its first few entries.
bool inOrder(const QStringList& paths, qsizetype skip, bool depthOrder,
             const CaseInsensitiveCollation& first, const CaseInsensitiveCollation* second,
             qsizetype half) {
    const qsizetype n = paths.size();
    std::atomic<bool> disorder{false};
    // Pairs (i, i + 1) from `from` below `to`.
    const auto check = [&](const CaseInsensitiveCollation& collation, qsizetype from,
                           qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if ((i & 1023) == 0 && disorder.load(std::memory_order_relaxed)) {
                return;  // the other half is out of order
            }
            const QString& a = paths.at(i);
            const QString& b = paths.at(i + 1);
            if (depthOrder) {
                const qsizetype da = a.count(QLatin1Char('\\'));
                const qsizetype db = b.count(QLatin1Char('\\'));
                if (da != db) {
                    if (da > db) {
                        disorder.store(true, std::memory_order_relaxed);
                        return;
                    }
                    continue;
                }
            }
            if (collation.compare(QStringView(a).mid(skip), QStringView(b).mid(skip)) > 0) {
                disorder.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    std::future<void> other;
    if (second != nullptr && half < n - 1) {
        other = std::async(std::launch::async, [&] { check(*second, half, n - 1); });
    }
    check(first, 0, std::min(half, n - 1));
    if (other.valid()) {
        other.get();
    }
    return !disorder.load(std::memory_order_relaxed);
}

// The order of `paths` by the keys of what follows their first `skip`
// characters: for each place, the input index that goes there; empty when
// the input is in order already. A large list has the keys of its second
// half made on another thread, each half with a collation of its own (one
// must not serve two threads, and the window's own may be busy meanwhile).
std::vector<qint32> sortedOrder(const QStringList& paths, qsizetype skip, bool depthOrder,
                                const QLocale& locale,
                                const CaseInsensitiveCollation* onThisThread) {
    const qsizetype n = paths.size();
    const qsizetype half = n >= kTwoThreadsFrom ? n / 2 : n;
    std::optional<CaseInsensitiveCollation> ownFirst;
    if (onThisThread == nullptr) {
        onThisThread = &ownFirst.emplace(locale);
    }
    std::optional<CaseInsensitiveCollation> otherCollation;
    if (half < n) {
        otherCollation.emplace(locale);
    }
    if (inOrder(paths, skip, depthOrder, *onThisThread, otherCollation ? &*otherCollation : nullptr,
                half)) {
        return {};
    }
    SortKeyArena keys(*onThisThread);
    std::vector<SortKeyArena::Handle> handles(static_cast<size_t>(n));
    std::optional<SortKeyArena> otherKeys;
    std::future<void> other;
    const auto keyOf = [&](SortKeyArena& arena, qsizetype i) {
        handles[size_t(i)] = arena.add(QStringView(paths.at(i)).mid(skip));
    };
    if (half < n) {
        otherKeys.emplace(*otherCollation);
        other = std::async(std::launch::async, [&] {
            for (qsizetype i = half; i < n; ++i) {
                keyOf(*otherKeys, i);
            }
        });
    }
    for (qsizetype i = 0; i < half; ++i) {
        keyOf(keys, i);
    }
    if (other.valid()) {
        other.get();
    }
    const auto arenaOf = [&](qint32 i) -> const SortKeyArena& {
        return i < half ? keys : *otherKeys;
    };
    std::vector<Order> order;
    order.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const qint32 index = qint32(i);
        order.push_back({arenaOf(index).head(handles[size_t(i)]),
                         depthOrder ? qint32(paths.at(i).count(QLatin1Char('\\'))) : 0, index});
    }
    const auto before = [&](const Order& a, const Order& b) {
        if (a.depth != b.depth) {
            return a.depth < b.depth;
        }
        if (a.head != b.head) {
            return a.head < b.head;
        }
        const int c = SortKeyArena::compare(arenaOf(a.index), handles[size_t(a.index)],
                                            arenaOf(b.index), handles[size_t(b.index)]);
        return c != 0 ? c < 0 : a.index < b.index;
    };
    std::sort(order.begin(), order.end(), before);
    // The keys go before the order is copied out: less is held at once.
    keys.clear();
    otherKeys.reset();
    std::vector<SortKeyArena::Handle>().swap(handles);
    std::vector<qint32> result;
    result.reserve(order.size());
    for (const Order& o : order) {
        result.push_back(o.index);
    }
    return result;
}

// Puts paths into the order `from` gives (from[i] is the input index that
// goes to place i) by moving each string once along the cycles of the
// order, instead of building a second list. `from` is used up.
void permute(QStringList& paths, std::vector<qint32>& from) {
    QString* const p = paths.data();
    const qint32 n = qint32(from.size());
    for (qint32 i = 0; i < n; ++i) {
        if (from[size_t(i)] < 0 || from[size_t(i)] == i) {
            continue;
        }
        QString held = std::move(p[i]);
        qint32 j = i;
        while (true) {
            const qint32 k = from[size_t(j)];
            from[size_t(j)] = -1;
            if (k == i) {
                p[j] = std::move(held);
                break;
            }
            p[j] = std::move(p[k]);
            j = k;
        }
    }
}

}  // namespace

SelectionList::SelectionList(const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent), locale_(locale), collation_(locale) {}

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

void SelectionList::add(const QString& path) {
    // A path from elsewhere shortens the folder all paths share; the order
    // of what follows it stays that of the whole paths.
    prefix_ = paths_.isEmpty()           ? commonFolder({path})
              : path.startsWith(prefix_) ? prefix_
                                         : commonFolder({prefix_, path});
    const QStringView added = QStringView(path).mid(prefix_.size());
    const qsizetype skip = prefix_.size();
    const auto pos = std::upper_bound(
        paths_.cbegin(), paths_.cend(), added, [this, skip](QStringView a, const QString& item) {
            return collation_.compare(a, QStringView(item).mid(skip)) < 0;
        });
    const int row = static_cast<int>(pos - paths_.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    paths_.insert(row, path);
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

void SelectionList::assign(QStringList paths) {
    fill(
        paths.size(), [&paths] { return std::move(paths); }, false);
}

void SelectionList::assignInDepthOrder(QStringList paths) {
    fill(
        paths.size(), [&paths] { return std::move(paths); }, true);
}

void SelectionList::assignMade(qsizetype expected, const std::function<QStringList()>& make) {
    fill(expected, make, false);
}

void SelectionList::fill(qsizetype expected, const std::function<QStringList()>& make,
                         bool depthOrder) {
    QString prefix;
    QStringList sorted;
    // Sorted where they were made: a list of its own is put in order in
    // place (one shared with the caller is copied once), and nothing of it
    // is left to free on the window's thread.
    const auto job = [&](const CaseInsensitiveCollation* collation) {
        sorted = make();
        // A list grown entry by entry holds up to twice the room it needs;
        // one made to measure (a few rows skipped) is not worth a copy.
        if (sorted.isDetached() && sorted.capacity() - sorted.size() > sorted.size() / 8) {
            sorted.squeeze();
        }
        prefix = commonFolder(sorted);
        std::vector<qint32> order =
            sortedOrder(sorted, prefix.size(), depthOrder, locale_, collation);
        if (!order.empty()) {
            permute(sorted, order);
        }
    };
    if (longWork_ && expected >= kLongWorkFrom) {
        longWork_([&] { job(nullptr); });
    } else {
        job(&collation_);
    }
    beginResetModel();
    replacePaths(std::move(sorted));
    prefix_ = std::move(prefix);
    endResetModel();
}

void SelectionList::replacePaths(QStringList paths) {
    std::swap(paths_, paths);
    // A list a plan still shares is freed with the plan, not here.
    if (longWork_ && paths.size() >= kFreeElsewhereFrom && paths.isDetached()) {
        QThreadPool::globalInstance()->start([old = std::move(paths)]() mutable { old = {}; });
    }
}

void SelectionList::clear() {
    if (paths_.isEmpty()) {
        return;
    }
    beginResetModel();
    replacePaths(QStringList());
    prefix_.clear();
    endResetModel();
}

}  // namespace nw
