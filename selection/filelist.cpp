#include "selection/filelist.h"

#include "platform/enumeration.h"
#include "platform/namecodec.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace nw {

FileList::FileList(FileSystem& fs, const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent), fs_(fs), collation_(locale) {}

int FileList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant FileList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return entries_.at(index.row());
    }
    if (role == DirectoryRole) {
        return rows_[size_t(index.row())].directory;
    }
    return {};
}

QString fileListText(const DirEntry& entry) {
    const QString shown = displayName(entry.name);
    if (entry.attributes & AttrDirectory) {
        return QLatin1Char('[') + shown + QLatin1Char(']');
    }
    return shown;
}

bool FileList::reload() {
    // The type set's bits 0 to 5 are the attribute mask the enumeration asks
    // with; ftNormal keeps every entry the enumeration yields, without it an
    // entry must carry one of the asked attributes.
    const quint32 attributeMask = fileTypes_ & 63;
    const bool normal = (fileTypes_ & FtNormal) != 0;
    QString base = directory_;
    if (!base.endsWith(QLatin1Char('\\'))) {
        base += QLatin1Char('\\');
    }

    SortKeyArena keys(collation_);
    struct Found {
        SortKeyArena::Handle key;
        QString text;
        FileListRow row;
    };
    std::vector<Found> found;
    bool readable = false;
    QSet<QString> seen;
    const QStringList patterns = mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& pattern : patterns) {
        // The read-only bit and sizes are not shown, and a set without the
        // normal member never asks for read-only alone; the type suffices.
        const EntryDetail detail = (fileTypes_ & FtNormal) || !(fileTypes_ & FtReadOnly)
                                       ? EntryDetail::TypeOnly
                                       : EntryDetail::Full;
        EnumerateEntries walk(fs_, base + pattern.trimmed(), attributeMask, detail);
        readable = readable || walk.opened();
        DirEntry entry;
        while (walk.next(entry)) {
            if (!normal && (entry.attributes & attributeMask) == 0) {
                continue;
            }
            // An entry that matches several patterns is listed once.
            if (patterns.size() > 1) {
                const QString same =
                    (entry.attributes & AttrDirectory) ? QLatin1Char('/') + entry.name : entry.name;
                if (seen.contains(same)) {
                    continue;
                }
                seen.insert(same);
            }
            QString text = fileListText(entry);
            const SortKeyArena::Handle key = keys.add(text);
            found.push_back(
                {key, std::move(text), {entry.name, (entry.attributes & AttrDirectory) != 0}});
        }
    }
    if (!readable) {
        Q_EMIT reloaded();
        return false;
    }
    // Sorted as small items that carry the head of their key: most
    // comparisons end there, without a look into the arena. Handles grow in
    // enumeration order: equal keys keep that order.
    struct Order {
        quint64 head;
        SortKeyArena::Handle key;
        size_t index;
    };
    std::vector<Order> order;
    order.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        order.push_back({keys.head(found[i].key), found[i].key, i});
    }
    std::sort(order.begin(), order.end(), [&keys](const Order& a, const Order& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        const int c = keys.compare(a.key, b.key);
        return c != 0 ? c < 0 : a.key < b.key;
    });
    beginResetModel();
    entries_.clear();
    entries_.reserve(static_cast<qsizetype>(found.size()));
    rows_.clear();
    rows_.reserve(found.size());
    for (const Order& o : order) {
        entries_.append(std::move(found[o.index].text));
        rows_.push_back(std::move(found[o.index].row));
    }
    endResetModel();
    Q_EMIT reloaded();
    return true;
}

}  // namespace nw
