#include "batch/conflicts.h"

#include "batch/plan.h"
#include "platform/namecodec.h"
#include "platform/winpath.h"

#include <QHash>
#include <cstring>
#include <vector>

namespace nw {

QString stepClassText(StepClass cls, int otherRow) {
    switch (cls) {
        case StepClass::Ok:
        case StepClass::Passed:
            return {};
        case StepClass::Unchanged:
            return QStringLiteral("Unverändert");
        case StepClass::TargetExists:
            return QStringLiteral("Ziel existiert bereits");
        case StepClass::SameNewName:
            return QStringLiteral("Gleicher neuer Name wie Eintrag %1").arg(otherRow + 1);
        case StepClass::TargetFreedBySelection:
            return QStringLiteral("Ziel wird erst durch diese Auswahl frei");
        case StepClass::InvalidName:
            return QStringLiteral("Ungültiger Name");
        case StepClass::BecomesHidden:
            return QStringLiteral("Wird versteckt");
        case StepClass::EntryMissing:
            return QStringLiteral("Eintrag nicht mehr vorhanden");
        case StepClass::ParentRenamedEarlier:
            return QStringLiteral("Übergeordneter Ordner wird vorher umbenannt");
        case StepClass::IsDirectory:
            return QStringLiteral("Verzeichnis, Datum bleibt");
        case StepClass::IsReadOnly:
            return QStringLiteral("Schreibgeschützt, Datum bleibt");
        case StepClass::TimeNotStorable:
            return QStringLiteral("Zeitpunkt nicht speicherbar");
    }
    return {};
}

bool isProblem(StepClass cls, bool resolveChains) {
    switch (cls) {
        case StepClass::Ok:
        case StepClass::Unchanged:
        case StepClass::Passed:
        case StepClass::BecomesHidden:
            return false;
        case StepClass::TargetFreedBySelection:
            return !resolveChains;
        default:
            return true;
    }
}

bool isSkippedByRun(StepClass cls) {
    switch (cls) {
        case StepClass::Passed:
        case StepClass::Unchanged:
        case StepClass::InvalidName:
        case StepClass::IsDirectory:
        case StepClass::IsReadOnly:
        case StepClass::TimeNotStorable:
            return true;
        default:
            return false;
    }
}

bool isInvalidNewName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return true;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 32 || c == 0x7f || c == u'\\' || c == u'/')
            return true;
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= name.size() || !QChar::isLowSurrogate(name[i + 1].unicode()))
                return true;
            bytes += 4;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            if (!isEscapedByte(c))
                return true;
            bytes += 1;  // a stray byte of a name read from the disk
        } else {
            bytes += 3;
        }
    }
    return bytes > 255;
}

namespace {

// What the plan knows of one name of a directory.
struct Slot {
    quint64 id = 0;
    qint32 holder = -1;  // the row whose old name this is
    qint32 claim = -1;   // the row that takes this name first
    bool onDisk = false;
};

// Names of one directory -> slots. Open addressing with the full hash kept
// beside each key, so a lookup compares strings only on a real match; the
// keys are views into strings the plan keeps alive (the directory read and
// the steps' paths). Far cheaper than a general hash of owned strings, which
// dominated the cost of planning a large folder.
class NameIndex {
  public:
    void reserve(size_t n) {
        entries_.reserve(n);
        size_t cap = 16;
        while (cap < n * 2)
            cap *= 2;
        if (cap > cells_.size())
            rehash(cap);
    }

    // Eight bytes at a time: names are short, and this runs three times
    // per entry of the batch.
    static quint64 hashOf(QStringView key) {
        const char* p = reinterpret_cast<const char*>(key.utf16());
        size_t n = size_t(key.size()) * 2;
        quint64 h = 0x9E3779B97F4A7C15ull ^ n;
        while (n >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
            p += 8;
            n -= 8;
        }
        quint64 w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0x94d049bb133111ebull;
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 32;
        return h;
    }

    // A lookup of a large folder misses the cache at each of its three
    // steps (cell, entry, characters of the key), so a loop over many
    // lookups fetches each step a few lookups ahead, one step at a time:
    // first the cell a later lookup of this hash starts at, ...
    void prefetch(quint64 h) const {
        if (!cells_.empty())
            __builtin_prefetch(&cells_[size_t(h) & (cells_.size() - 1)]);
    }
    // ... then, its cell fetched, the entry it will compare with, ...
    void prefetchEntry(quint64 h) const {
        if (const Entry* e = candidate(h))
            __builtin_prefetch(e);
    }
    // ... then, its entry fetched, that entry's key.
    void prefetchKey(quint64 h) const {
        if (const Entry* e = candidate(h))
            __builtin_prefetch(e->key.data());
    }

    Slot& at(QStringView key) { return at(key, hashOf(key)); }

    Slot& at(QStringView key, quint64 h) {
        if ((entries_.size() + 1) * 2 > cells_.size())
            rehash(cells_.empty() ? 16 : cells_.size() * 2);
        const quint64 tag = h & 0xFFFFFFFF00000000ull;
        const size_t mask = cells_.size() - 1;
        size_t i = size_t(h) & mask;
        while (cells_[i]) {
            if ((cells_[i] & 0xFFFFFFFF00000000ull) == tag) {
                Entry& e = entries_[size_t(cells_[i] & 0xFFFFFFFFu) - 1];
                if (e.key == key)
                    return e.slot;
            }
            i = (i + 1) & mask;
        }
        entries_.push_back({key, Slot{}});
        cells_[i] = tag | quint64(entries_.size());
        return entries_.back().slot;
    }

  private:
    struct Entry {
        QStringView key;
        Slot slot;
    };

    // The first entry whose cell carries the tag of h: nearly always the
    // one a lookup of h compares with.
    const Entry* candidate(quint64 h) const {
        if (cells_.empty())
            return nullptr;
        const quint64 tag = h & 0xFFFFFFFF00000000ull;
        const size_t mask = cells_.size() - 1;
        for (size_t i = size_t(h) & mask; cells_[i]; i = (i + 1) & mask) {
            if ((cells_[i] & 0xFFFFFFFF00000000ull) == tag)
                return &entries_[size_t(cells_[i] & 0xFFFFFFFFu) - 1];
        }
        return nullptr;
    }

    void rehash(size_t cap) {
        cells_.assign(cap, 0);
        for (size_t k = 0; k < entries_.size(); ++k) {
            const quint64 h = hashOf(entries_[k].key);
            size_t i = size_t(h) & (cap - 1);
            while (cells_[i])
                i = (i + 1) & (cap - 1);
            cells_[i] = (h & 0xFFFFFFFF00000000ull) | quint64(k + 1);
        }
    }

    // Each cell: the upper half of the key's hash and its index + 1; 0 is free.
    std::vector<quint64> cells_;
    std::vector<Entry> entries_;
};

struct Group {
    QString dir;  // with its trailing backslash
    bool readable = false;
    std::vector<NamedEntry> disk;  // keeps the index's keys alive
    NameIndex names;
    std::vector<qint32> renamedAncestors;  // rows of selected directories above it
};

bool movesAsPlanned(StepClass cls) {
    return cls == StepClass::Ok || cls == StepClass::BecomesHidden;
}

}  // namespace

void classifyRenames(FileSystem& fs, BatchPlan& plan, const std::stop_token& stop,
                     FolderNames* readAlready) {
    const int count = static_cast<int>(plan.steps.size());
    std::vector<Group> groups;
    QHash<QString, int> groupIndex;
    std::vector<int> groupOf(count, -1);

    // How many lookups ahead each step of a lookup is fetched.
    constexpr int kAhead = 16;
    // Every path is a heap block of its own, so each pass over the rows
    // fetches the characters it will read a few rows ahead; going through
    // the rows' paths costs a cache miss per row otherwise.
    auto fetchPath = [&](int row, QString PlanStep::*path) {
        if (row < count) {
            const QString& p = plan.steps[row].*path;
            __builtin_prefetch(p.constData());
            __builtin_prefetch(p.constData() + 32);
        }
    };

    // Group the rows by directory; neighbours in the list share one
    // mostly. The hash of each old name is taken in the same pass.
    std::vector<quint64> hashes(count);
    for (int row = 0; row < count; ++row) {
        fetchPath(row + kAhead, &PlanStep::oldPath);
        const QString& oldPath = plan.steps[row].oldPath;
        const QStringView dir = directoryPartView(oldPath);
        hashes[row] = NameIndex::hashOf(QStringView(oldPath).mid(dir.size()));
        if (row > 0 && groups[groupOf[row - 1]].dir == dir) {
            groupOf[row] = groupOf[row - 1];
            continue;
        }
        const QString key = dir.toString();
        auto it = groupIndex.constFind(key);
        if (it == groupIndex.constEnd()) {
            it = groupIndex.insert(key, static_cast<int>(groups.size()));
            groups.push_back({key, false, {}, {}, {}});
        }
        groupOf[row] = *it;
    }
    // One read per directory.
    for (Group& g : groups) {
        if (stop.stop_requested()) {
            plan.cancelled = true;
            return;
        }
        std::optional<std::vector<NamedEntry>> names;
        if (readAlready) {
            auto known = readAlready->find(g.dir);
            if (known != readAlready->end())
                names = std::move(known->second);
        }
        if (!names)
            names = fs.readNames(g.dir);
        if (!names)
            continue;
        g.readable = true;
        g.disk = std::move(*names);
        g.names.reserve(g.disk.size() + size_t(count) / groups.size() + 1);
        const size_t n = g.disk.size();
        std::vector<quint64> diskHashes(n);
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                __builtin_prefetch(g.disk[i + kAhead].name.constData());
            diskHashes[i] = NameIndex::hashOf(g.disk[i].name);
        }
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                g.names.prefetch(diskHashes[i + kAhead]);
            const NamedEntry& e = g.disk[i];
            Slot& slot = g.names.at(e.name, diskHashes[i]);
            slot.onDisk = true;
            slot.id = e.id;
        }
    }
    // The lookups miss the cache nearly every time in a large folder: each
    // row's hash is taken first, and the steps of its lookup are fetched
    // a few rows ahead.
    auto oldName = [&](int row) {
        return QStringView(plan.steps[row].oldPath).mid(groups[groupOf[row]].dir.size());
    };
    auto fetchAhead = [&](int row, auto rowAt) {
        if (row + 3 * kAhead < count) {
            const int r = rowAt(row + 3 * kAhead);
            groups[groupOf[r]].names.prefetch(hashes[r]);
        }
        if (row + 2 * kAhead < count) {
            const int r = rowAt(row + 2 * kAhead);
            groups[groupOf[r]].names.prefetchEntry(hashes[r]);
        }
        if (row + kAhead < count) {
            const int r = rowAt(row + kAhead);
            groups[groupOf[r]].names.prefetchKey(hashes[r]);
        }
    };
    auto sameRow = [](int row) { return row; };
    std::vector<char> oldOnDisk(count, 0);
    for (int row = 0; row < count; ++row) {
        fetchAhead(row, sameRow);
        fetchPath(row + kAhead, &PlanStep::oldPath);
        PlanStep& step = plan.steps[row];
        Group& g = groups[groupOf[row]];
        Slot& slot = g.names.at(oldName(row), hashes[row]);
        slot.holder = row;
        step.id = slot.id;
        oldOnDisk[row] = slot.onDisk || !g.readable;
    }

    // Selected directories above each group: an entry below one renamed
    // earlier in the walk has a stale path by its turn.
    for (Group& g : groups) {
        QString above = g.dir;
        while (above.size() > 3 && above.endsWith(u'\\')) {
            above.chop(1);
            const qsizetype cut = lastBackslash(above) + 1;
            if (cut <= 0)
                break;
            auto parent = groupIndex.constFind(above.left(cut));
            if (parent != groupIndex.constEnd()) {
                // The key must outlive the index: it is kept with the group.
                Group& pg = groups[*parent];
                pg.disk.push_back({above.mid(cut), 0});
                const qint32 holder = pg.names.at(pg.disk.back().name).holder;
                if (holder >= 0)
                    g.renamedAncestors.push_back(holder);
            }
            above.truncate(cut);
        }
    }

    std::vector<int> posOf(count);
    for (int pos = 0; pos < count; ++pos)
        posOf[plan.rowAt(pos)] = pos;
    auto changes = [&](int row) {
        const PlanStep& s = plan.steps[row];
        return s.cls != StepClass::Passed && s.newPath != s.oldPath;
    };

    auto newNameOf = [&](int row) {
        const QString& p = plan.steps[row].newPath;
        const qsizetype d = groups[groupOf[row]].dir.size();
        return p.size() >= d ? QStringView(p).mid(d) : QStringView();
    };
    // From here on hashes[row] is the hash of the row's new name.
    for (int row = 0; row < count; ++row) {
        fetchPath(row + kAhead, &PlanStep::newPath);
        hashes[row] = NameIndex::hashOf(newNameOf(row));
    }
    auto walkRow = [&](int pos) { return plan.rowAt(pos); };
    for (int pos = 0; pos < count; ++pos) {
        if ((pos & 1023) == 1023 && stop.stop_requested()) {
            plan.cancelled = true;
            return;
        }
        fetchAhead(pos, walkRow);
        if (pos + kAhead < count) {
            fetchPath(plan.rowAt(pos + kAhead), &PlanStep::oldPath);
            fetchPath(plan.rowAt(pos + kAhead), &PlanStep::newPath);
        }
        const int row = plan.rowAt(pos);
        PlanStep& step = plan.steps[row];
        if (step.cls == StepClass::Passed)
            continue;
        if (step.newPath == step.oldPath) {
            // Nothing to rename, but a vanished entry is no success.
            step.cls = oldOnDisk[row] ? StepClass::Unchanged : StepClass::EntryMissing;
            continue;
        }
        Group& g = groups[groupOf[row]];
        const QStringView newName = QStringView(step.newPath).mid(g.dir.size());
        const bool invalid =
            plan.restoresNames ? !isValidEntryName(newName) : isInvalidNewName(newName);
        if (!step.newPath.startsWith(g.dir) || invalid) {
            step.cls = StepClass::InvalidName;
            continue;
        }
        const QStringView oldName = QStringView(step.oldPath).mid(g.dir.size());
        if (!oldOnDisk[row]) {
            step.cls = StepClass::EntryMissing;
            continue;
        }
        bool staleParent = false;
        for (qint32 above : g.renamedAncestors) {
            if (posOf[above] < pos && movesAsPlanned(plan.steps[above].cls)) {
                step.cls = StepClass::ParentRenamedEarlier;
                step.other = above;
                staleParent = true;
                break;
            }
        }
        if (staleParent)
            continue;

        Slot& target = g.names.at(newName, hashes[row]);
        StepClass cls = StepClass::Ok;
        if (target.claim >= 0) {
            step.cls = StepClass::SameNewName;
            step.other = target.claim;
            continue;
        }
        if (target.holder >= 0 && target.holder != row) {
            const int h = target.holder;
            step.holder = h;
            const StepClass hc = plan.steps[h].cls;
            if (posOf[h] > pos) {
                const bool holderMoves = changes(h) && target.onDisk;
                cls = holderMoves ? StepClass::TargetFreedBySelection : StepClass::TargetExists;
            } else if (movesAsPlanned(hc)) {
                cls = StepClass::Ok;
            } else if (hc == StepClass::TargetFreedBySelection) {
                cls = StepClass::TargetFreedBySelection;
            } else {
                cls = StepClass::TargetExists;
            }
            if (cls != StepClass::Ok)
                step.other = h;
        } else if (target.onDisk) {
            cls = StepClass::TargetExists;
        }
        if (cls == StepClass::Ok && newName.startsWith(u'.') && !oldName.startsWith(u'.'))
            cls = StepClass::BecomesHidden;
        step.cls = cls;
        if (cls != StepClass::TargetExists)
            target.claim = row;
    }
}

int BatchPlan::problems(bool resolveChains) const {
    int n = 0;
    for (const PlanStep& s : steps) {
        if (isProblem(s.cls, resolveChains))
            ++n;
    }
    return n;
}

}  // namespace nw
