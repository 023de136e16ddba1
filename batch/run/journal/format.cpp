#include "batch/run/journal/format.h"

#include "platform/namecodec.h"
#include "platform/winpath.h"

#include <QFile>
#include <charconv>
#include <cstdio>

namespace nw {

namespace {

// The second form adds each renamed entry's identity and the nanoseconds of
// old times; the first is still read.
const QByteArray kMagic = QByteArrayLiteral("NAMWANDEL-JOURNAL 2");
const QByteArray kMagicFirst = QByteArrayLiteral("NAMWANDEL-JOURNAL 1");

// Fields are separated by tabs; a byte below 32, DEL and "%" are written as
// "%" and two hex digits, so every line stays one line and every name,
// valid UTF-8 or not, comes back byte for byte.
void appendField(QByteArray& out, const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    // Runs of plain bytes (nearly every name is one) go in one append.
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* run = p;
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c < 32 || c == 127 || c == '%')
                break;
            ++p;
        }
        out.append(run, p - run);
        if (p == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        const char escaped[3] = {'%', hex[c >> 4], hex[c & 15]};
        out.append(escaped, 3);
    }
}

void appendPath(QByteArray& out, QStringView path) {
    thread_local QByteArray bytes;
    if (!encodeName(path, bytes))
        bytes = path.toUtf8();  // cannot happen for a path read from the disk
    appendField(out, bytes);
}

void appendNumber(QByteArray& out, qint64 n) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end - buf);
}

void appendNumber(QByteArray& out, quint64 n) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end - buf);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<QByteArray> unescape(QByteArrayView field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size())
            return std::nullopt;
        const int hi = hexValue(field[i + 1]);
        const int lo = hexValue(field[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::optional<QString> pathField(QByteArrayView field) {
    if (!field.contains('%'))
        return decodeName(field.data(), field.size());
    const std::optional<QByteArray> bytes = unescape(field);
    if (!bytes)
        return std::nullopt;
    return decodeName(*bytes);
}

// A name field put behind folder into out, or, with wholePaths, the field
// alone when it holds a backslash (a whole path). False when the field is
// broken. Built in one string: undo reads a record per entry of the batch.
bool pathBehind(QString& out, const QString& folder, QByteArrayView field, bool wholePaths) {
    std::optional<QByteArray> unescaped;
    if (field.contains('%')) {
        unescaped = unescape(field);
        if (!unescaped)
            return false;
        field = *unescaped;
    }
    // A backslash byte is a backslash: no other character's bytes hold it.
    const bool whole = wholePaths && field.contains('\\');
    out.clear();
    out.reserve((whole ? 0 : folder.size()) + field.size());
    if (!whole)
        out.append(folder);
    appendDecodedName(out, field.data(), field.size());
    return true;
}

template <typename T>
T toNumber(QByteArrayView field, bool& ok) {
    T value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    ok = ec == std::errc() && end == field.data() + field.size() && !field.isEmpty();
    return value;
}

bool identityField(QByteArrayView device, QByteArrayView stamp, EntryIdentity& id) {
    bool ok = false;
    id.device = toNumber<quint64>(device, ok);
    if (!ok || stamp.isEmpty())
        return false;
    if (stamp == "-") {
        id = EntryIdentity{};
        return true;
    }
    if (stamp[0] != 'b' && stamp[0] != 'c')
        return false;
    id.stamp = stamp[0] == 'b' ? EntryIdentity::Stamp::Birth : EntryIdentity::Stamp::Change;
    id.stampNanos = toNumber<qint64>(stamp.sliced(1), ok);
    return ok;
}

// Milliseconds, with six digits of nanoseconds behind a full stop where
// the time had them.
bool timeField(QByteArrayView field, qint64& msecs, qint32& nanos) {
    bool ok = false;
    const qsizetype dot = field.indexOf('.');
    msecs = toNumber<qint64>(dot < 0 ? field : field.first(dot), ok);
    nanos = 0;
    if (ok && dot >= 0) {
        const QByteArrayView digits = field.sliced(dot + 1);
        nanos = toNumber<qint32>(digits, ok);
        ok = ok && digits.size() == 6 && nanos >= 0;
    }
    return ok;
}

QString kindName(BatchKind kind) {
    switch (kind) {
        case BatchKind::Numeric:
            return QStringLiteral("numerisch");
        case BatchKind::Alphabetic:
            return QStringLiteral("alphabetisch");
        case BatchKind::Modification:
            return QStringLiteral("modifikation");
        case BatchKind::FixedDate:
            return QStringLiteral("datum");
        case BatchKind::RandomDates:
            return QStringLiteral("zufallsdatum");
        case BatchKind::CaptureDates:
            return QStringLiteral("aufnahmedatum");
    }
    return {};
}

void appendIdentity(QByteArray& out, const EntryIdentity& id) {
    appendNumber(out, id.device);
    out += '\t';
    switch (id.stamp) {
        case EntryIdentity::Stamp::Birth:
            out += 'b';
            break;
        case EntryIdentity::Stamp::Change:
            out += 'c';
            break;
        case EntryIdentity::Stamp::None:
            out += '-';
            return;
    }
    appendNumber(out, id.stampNanos);
}

// One R record, without its line end.
void appendRename(QByteArray& text, int row, const PlanStep& s, QStringView dir,
                  EntryBatch* looks) {
    text += "R\t";
    appendNumber(text, qint64(row));
    text += '\t';
    appendNumber(text, s.id);
    text += '\t';
    appendPath(text, QStringView(s.oldPath).mid(dir.size()));
    text += '\t';
    // A new path outside the folder is no name: keep it whole.
    const QString newPath = s.newPath();
    appendPath(text, newPath.startsWith(dir) ? QStringView(newPath).mid(dir.size())
                                             : QStringView(newPath));
    text += '\t';
    // The number alone is no proof: it is handed on once the entry
    // is gone. Looked at now, before the run renames the entry.
    std::optional<EntryIdentity> id = looks ? looks->identity(s.oldPath) : std::nullopt;
    if (!id || s.id == 0 || id->inode != s.id)
        id = EntryIdentity{};
    appendIdentity(text, *id);
}

}  // namespace

QByteArray journalHead(const BatchPlan& plan) {
    QByteArray text = kMagic + '\n';
    text += "batch\t" + kindName(plan.kind).toUtf8() + '\t';
    appendNumber(text, qint64(plan.steps.size()));
    text += '\n';
    return text;
}

// The records of the walk positions [from, to); returns how many. looks:
// where each renamed entry's identity is asked, just before its part runs
// (none: no identity).
int appendRecords(QByteArray& text, const BatchPlan& plan, int from, int to, EntryBatch* looks) {
    int records = 0;
    text.reserve(text.size() + qsizetype(to - from) * 48 + 64);
    // A folder line, then the entries of that folder by name: half the
    // bytes to write and flush, for a folder of many entries.
    QStringView folder;
    // In walk order, so that undo, going backwards, meets a directory
    // before the entries the batch renamed inside it first.
    for (int pos = from; pos < to; ++pos) {
        const int row = plan.rowAt(pos);
        const PlanStep& s = plan.steps[row];
        // Dates: the run sets only the times planned as fine.
        if (plan.isDates() ? s.cls != StepClass::Ok || !s.hasOldTime : isSkippedByRun(s.cls))
            continue;
        const QStringView dir = directoryPartView(s.oldPath);
        if (dir != folder || folder.isNull()) {
            folder = dir;
            text += "D\t";
            appendPath(text, dir);
            text += '\n';
        }
        if (plan.isDates()) {
            text += "T\t";
            appendNumber(text, qint64(row));
            text += '\t';
            appendNumber(text, s.oldTime);
            if (s.oldTimeNanos != 0) {
                // Below the millisecond, as six digits.
                char digits[9];  // the field has room for seven
                std::snprintf(digits, sizeof digits, ".%06d", int(s.oldTimeNanos));
                text += digits;
            }
            text += '\t';
            appendNumber(text, s.newTime);
            text += '\t';
            appendPath(text, QStringView(s.oldPath).mid(dir.size()));
        } else {
            // A row's sidecar files are records of their own with the row's
            // number, before the row as the run renames them; they share
            // its folder.
            for (int k = plan.sidecars.empty() ? 0 : plan.sidecarStart[size_t(row)];
                 !plan.sidecars.empty() && k < plan.sidecarStart[size_t(row) + 1]; ++k) {
                const PlanStep& member = plan.sidecars[size_t(k)];
                if (isSkippedByRun(member.cls))
                    continue;
                appendRename(text, row, member, dir, looks);
                text += '\n';
                ++records;
            }
            appendRename(text, row, s, dir, looks);
        }
        text += '\n';
        ++records;
    }
    return records;
}

void appendPlanEnd(QByteArray& text) {
    text += kPlanEnd;
    text += '\n';
}

std::optional<JournalContent> readJournal(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = f.readAll();
    JournalContent content;
    QString folder;  // of the lines that follow
    qsizetype pos = 0;
    bool first = true;
    while (pos < all.size()) {
        const qsizetype end = all.indexOf('\n', pos);
        if (end < 0)
            break;  // no line end: the rest was never written completely
        const QByteArray line = QByteArray::fromRawData(all.constData() + pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != kMagic && line != kMagicFirst)
                return std::nullopt;
            first = false;
            continue;
        }
        if (line == kPlanEnd)
            break;
        QByteArrayView fields[8];
        qsizetype nFields = 0;
        for (qsizetype start = 0; nFields < 8;) {
            const qsizetype tab = line.indexOf('\t', start);
            const qsizetype stop = tab < 0 ? line.size() : tab;
            fields[nFields++] = QByteArrayView(line.constData() + start, stop - start);
            if (tab < 0)
                break;
            start = tab + 1;
        }
        if (nFields == 2 && fields[0] == "D") {
            const auto dir = pathField(fields[1]);
            folder = dir ? *dir : QString();
        } else if ((nFields == 5 || nFields == 7) && fields[0] == "R") {
            RenameRecord r;
            bool ok = false;
            r.id = toNumber<quint64>(fields[2], ok);
            if (ok && nFields == 7)
                ok = identityField(fields[5], fields[6], r.identity);
            r.identity.inode = r.id;
            if (ok && !folder.isEmpty() && pathBehind(r.oldPath, folder, fields[3], false) &&
                pathBehind(r.newPath, folder, fields[4], true)) {
                content.renames.push_back(std::move(r));
            }
        } else if (nFields == 5 && fields[0] == "T") {
            TimeRecord t;
            bool ok1 = false;
            bool ok2 = false;
            ok1 = timeField(fields[2], t.oldTime, t.oldNanos);
            t.newTime = toNumber<qint64>(fields[3], ok2);
            const auto path = pathField(fields[4]);
            if (ok1 && ok2 && path && !folder.isEmpty()) {
                t.path = folder + *path;
                content.times.push_back(std::move(t));
            }
        }
    }
    if (first)
        return std::nullopt;
    return content;
}

}  // namespace nw
