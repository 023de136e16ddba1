#include "selection/filelist.h"

#include "platform/enumeration.h"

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
    if (!index.isValid() || index.row() >= entries_.size() || role != Qt::DisplayRole) {
        return {};
    }
    return entries_.at(index.row());
}

QString fileListText(const DirEntry& entry) {
    if (entry.attributes & AttrDirectory) {
        return QLatin1Char('[') + entry.name + QLatin1Char(']');
    }
    return entry.name;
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
    std::vector<std::pair<SortKeyArena::Handle, QString>> found;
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
            QString text = fileListText(entry);
            // An entry that matches several patterns is listed once.
            if (patterns.size() > 1) {
                if (seen.contains(text)) {
                    continue;
                }
                seen.insert(text);
            }
            found.emplace_back(keys.add(text), std::move(text));
        }
    }
    if (!readable) {
        Q_EMIT reloaded();
        return false;
    }
    // Handles grow in enumeration order: equal keys keep that order.
    std::sort(found.begin(), found.end(), [&keys](const auto& a, const auto& b) {
        const int c = keys.compare(a.first, b.first);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    beginResetModel();
    entries_.clear();
    entries_.reserve(static_cast<qsizetype>(found.size()));
    for (auto& item : found) {
        entries_.append(std::move(item.second));
    }
    endResetModel();
    Q_EMIT reloaded();
    return true;
}

}  // namespace nw
