#include "selection/filelist.h"

#include "platform/enumeration.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace nw {

FileList::FileList(FileSystem& fs, const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent), fs_(fs), collator_(locale) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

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
    const quint32 attributeMask = fileTypes_ & 63;
    const bool normal = (fileTypes_ & FtNormal) != 0;
    QString base = directory_;
    if (!base.endsWith(QLatin1Char('\\'))) {
        base += QLatin1Char('\\');
    }

    std::vector<std::pair<QCollatorSortKey, QString>> found;
    bool readable = false;
    QSet<QString> seen;
    const QStringList patterns = mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& pattern : patterns) {
        EnumerateEntries walk(fs_, base + pattern.trimmed(), attributeMask);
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
            found.emplace_back(collator_.sortKey(text), std::move(text));
        }
    }
    if (!readable) {
        Q_EMIT reloaded();
        return false;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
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
