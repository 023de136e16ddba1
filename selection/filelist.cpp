#include "selection/filelist.h"

#include "platform/enumeration.h"
#include "platform/namecodec.h"

#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace nw {

namespace {
// Below this a second thread costs more than it saves.
constexpr size_t kTwoThreadsFrom = 8192;
// Rows from this many on are freed by a thread of the pool.
constexpr size_t kFreeElsewhereFrom = 20000;
}  // namespace

FileList::FileList(FileSystem& fs, const QLocale& locale, QObject* parent)
    : QAbstractListModel(parent), fs_(fs), locale_(locale), collation_(locale) {}

int FileList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FileList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return text(index.row());
    }
    if (role == DirectoryRole) {
        return isDirectory(index.row());
    }
    return {};
}

QString fileListText(const QString& name, bool directory) {
    const QString shown = displayName(name);
    if (directory) {
        return QLatin1Char('[') + shown + QLatin1Char(']');
    }
    return shown;
}

QString FileList::text(int row) const {
    return fileListText(name(row), isDirectory(row));
}

std::vector<FileListRow> FileList::rows() const {
    std::vector<FileListRow> rows;
    rows.reserve(size_t(names_.size()));
    for (int i = 0; i < names_.size(); ++i) {
        rows.push_back(row(i));
    }
    return rows;
}

QStringList FileList::entries() const {
    QStringList texts;
    texts.reserve(names_.size());
    for (int i = 0; i < names_.size(); ++i) {
        texts.append(text(i));
    }
    return texts;
}

std::optional<FileList::Listing> FileList::read() {
    // The type set's bits 0 to 5 are the attribute mask the enumeration asks
    // with; ftNormal keeps every entry the enumeration yields, without it an
    // entry must carry one of the asked attributes.
    const quint32 attributeMask = fileTypes_ & 63;
    const bool normal = (fileTypes_ & FtNormal) != 0;
    QString base = directory_;
    if (!base.endsWith(QLatin1Char('\\'))) {
        base += QLatin1Char('\\');
    }

    // The entries in the order they are found, then put in their order in
    // place: the names are held once while they are read and sorted.
    Listing listing;
    QStringList& names = listing.names;
    std::vector<bool>& directories = listing.directories;
    bool readable = false;
    const QString mask = mask_;
    const quint32 fileTypes = fileTypes_;
    // On another thread the window's collation may be in use: the job then
    // makes its own.
    const auto job = [&](const CaseInsensitiveCollation* collation) {
        QSet<QString> seen;
        const QStringList patterns = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& pattern : patterns) {
            // The read-only bit and sizes are not shown, and a set without the
            // normal member never asks for read-only alone; the type suffices.
            const EntryDetail detail = (fileTypes & FtNormal) || !(fileTypes & FtReadOnly)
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
                    const QString same = (entry.attributes & AttrDirectory)
                                             ? QLatin1Char('/') + entry.name
                                             : entry.name;
                    if (seen.contains(same)) {
                        continue;
                    }
                    seen.insert(same);
                }
                names.append(entry.name);
                directories.push_back((entry.attributes & AttrDirectory) != 0);
            }
        }
        if (!readable) {
            return;
        }
        std::optional<CaseInsensitiveCollation> ownCollation;
        if (collation == nullptr) {
            collation = &ownCollation.emplace(locale_);
        }
        // The collation is the slowest part of a re-read: for a large folder
        // the second half of the keys is made on another thread, with a
        // collation of its own (one must not serve two threads).
        const size_t n = size_t(names.size());
        const auto textOf = [&](size_t i) {
            return fileListText(names.at(qsizetype(i)), directories[i]);
        };
        const size_t half = n >= kTwoThreadsFrom ? n / 2 : n;
        SortKeyArena keys(*collation);
        std::vector<SortKeyArena::Handle> handles(n);
        std::optional<CaseInsensitiveCollation> otherCollation;
        std::optional<SortKeyArena> otherKeys;
        std::future<void> other;
        if (half < n) {
            otherCollation.emplace(locale_);
            otherKeys.emplace(*otherCollation);
            other = std::async(std::launch::async, [&] {
                for (size_t i = half; i < n; ++i) {
                    handles[i] = otherKeys->add(textOf(i));
                }
            });
        }
        for (size_t i = 0; i < half; ++i) {
            handles[i] = keys.add(textOf(i));
        }
        if (other.valid()) {
            other.get();
        }
        auto arenaOf = [&](size_t i) -> const SortKeyArena& {
            return i < half ? keys : *otherKeys;
        };

        // Sorted as small items that carry the head of their key: most
        // comparisons end there, without a look into an arena. The names of a
        // folder often share their start ("IMG_", "Urlaub 0"), so the heads
        // begin after what all keys share. Equal keys keep the enumeration
        // order.
        quint32 shared = n < 2 ? 0 : std::numeric_limits<quint32>::max();
        for (size_t i = 1; i < n && shared > 0; ++i) {
            shared =
                SortKeyArena::sharedStart(arenaOf(0), handles[0], arenaOf(i), handles[i], shared);
        }
        struct Order {
            quint64 head;
            size_t index;
        };
        std::vector<Order> order;
        order.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            order.push_back({arenaOf(i).head(handles[i], shared), i});
        }
        std::sort(order.begin(), order.end(), [&](const Order& a, const Order& b) {
            if (a.head != b.head) {
                return a.head < b.head;
            }
            const int c = SortKeyArena::compare(arenaOf(a.index), handles[a.index],
                                                arenaOf(b.index), handles[b.index]);
            return c != 0 ? c < 0 : a.index < b.index;
        });
        // The keys are freed here, on this thread: for a large folder that
        // too is work the window must not wait for, and the rows are put in
        // their order without them.
        std::vector<SortKeyArena::Handle>().swap(handles);
        otherKeys.reset();
        keys.clear();
        // Each cycle of the order moved along once; a done place is marked
        // by an index past the end.
        QString* name = names.data();
        for (size_t start = 0; start < n; ++start) {
            if (order[start].index >= n) {
                continue;
            }
            QString held = std::move(name[start]);
            const bool heldDirectory = directories[start];
            size_t to = start;
            for (;;) {
                const size_t from = order[to].index;
                order[to].index = n;
                if (from == start) {
                    name[to] = std::move(held);
                    directories[to] = heldDirectory;
                    break;
                }
                name[to] = std::move(name[from]);
                directories[to] = directories[from];
                to = from;
            }
        }
    };
    // Read by a batch's own thread, the job runs right there; on the
    // window's thread it may be handed to the long-work hook.
    if (QThread::currentThread() != thread()) {
        job(nullptr);
    } else if (longWork_) {
        longWork_([&] { job(nullptr); });
    } else {
        job(&collation_);
    }
    if (!readable) {
        return std::nullopt;
    }
    return listing;
}

bool FileList::reload() {
    std::optional<Listing> listing = read();
    if (!listing) {
        Q_EMIT reloaded();
        return false;
    }
    show(*listing);
    // The rows shown before: freeing a million strings one by one takes the
    // window a fifth of a second, which a thread of the pool spares it.
    if (longWork_ && size_t(listing->size()) >= kFreeElsewhereFrom) {
        QThreadPool::globalInstance()->start([old = std::move(*listing)]() mutable { old = {}; });
    }
    return true;
}

void FileList::show(Listing& listing) {
    beginResetModel();
    names_.swap(listing.names);
    directories_.swap(listing.directories);
    endResetModel();
    Q_EMIT reloaded();
}

}  // namespace nw
