#include "selection/filelist.h"

#include "platform/enumeration.h"
#include "platform/namecodec.h"

#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <limits>
#include <memory>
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

// A reference: the directory mark in bit 0, the size in the next 24 bits,
// the place in its block in the 19 after, the block in the top 20.
NameBlocks::Ref NameBlocks::add(QStringView name, bool directory) {
    const qsizetype size = name.size();
    if (used_ + size > kBlockChars || blocks_.empty()) {
        // A name longer than a block gets one of its own.
        blocks_.push_back(std::make_unique<char16_t[]>(size_t(std::max(size, kBlockChars))));
        used_ = 0;
    }
    const Ref at = Ref(used_);
    std::copy(name.utf16(), name.utf16() + size, blocks_.back().get() + used_);
    used_ = size > kBlockChars ? kBlockChars : used_ + size;
    return (Ref(blocks_.size() - 1) << 44) | (at << 25) | (Ref(size) << 1) | (directory ? 1u : 0u);
}

QStringView NameBlocks::view(Ref ref) const {
    const char16_t* block = blocks_[size_t(ref >> 44)].get();
    return {block + ((ref >> 25) & 0x7ffffu), qsizetype((ref >> 1) & 0xffffffu)};
}

int FileList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FileList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) {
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
    // Read in place, then given a string of its own: a shown text may be
    // kept by the view after the list has moved on.
    const QStringView chars = name(row);
    QString shown = fileListText(
        QString::fromRawData(reinterpret_cast<const QChar*>(chars.utf16()), chars.size()),
        isDirectory(row));
    shown.detach();
    return shown;
}

std::vector<FileListRow> FileList::rows() const {
    std::vector<FileListRow> rows;
    rows.reserve(rows_.size());
    for (int i = 0; i < rowCount(); ++i) {
        rows.push_back(row(i));
    }
    return rows;
}

QStringList FileList::entries() const {
    QStringList texts;
    texts.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i) {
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
    NameBlocks& names = listing.names;
    std::vector<NameBlocks::Ref>& rows = listing.rows;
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
                rows.push_back(names.add(entry.name, (entry.attributes & AttrDirectory) != 0));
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
        const size_t n = rows.size();
        const auto textOf = [&](size_t i) {
            const QStringView name = names.view(rows[i]);
            return fileListText(
                QString::fromRawData(reinterpret_cast<const QChar*>(name.utf16()), name.size()),
                NameBlocks::isDirectory(rows[i]));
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
        for (size_t start = 0; start < n; ++start) {
            if (order[start].index >= n) {
                continue;
            }
            const NameBlocks::Ref held = rows[start];
            size_t to = start;
            for (;;) {
                const size_t from = order[to].index;
                order[to].index = n;
                if (from == start) {
                    rows[to] = held;
                    break;
                }
                rows[to] = rows[from];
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
    // The rows shown before are freed by a thread of the pool: little work
    // now that the names lie in blocks, but none the window waits for.
    if (longWork_ && size_t(listing->size()) >= kFreeElsewhereFrom) {
        QThreadPool::globalInstance()->start(
            [old = std::make_shared<Listing>(std::move(*listing))]() mutable { old.reset(); });
    }
    return true;
}

void FileList::show(Listing& listing) {
    beginResetModel();
    names_.swap(listing.names);
    rows_.swap(listing.rows);
    endResetModel();
    Q_EMIT reloaded();
}

}  // namespace nw
