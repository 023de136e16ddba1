#include "batch/journal.h"

#include "batch/journalformat.h"

#include "platform/namecodec.h"
#include "platform/winpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>

namespace nw {

namespace {

constexpr qsizetype kBlockBytes = 1 << 16;
// The second form adds each renamed entry's identity and the nanoseconds of
// old times; the first is still read.
const QByteArray kMagic = QByteArrayLiteral("NAMWANDEL-JOURNAL 2");
const QByteArray kMagicFirst = QByteArrayLiteral("NAMWANDEL-JOURNAL 1");
const QString kUndoneSuffix = QStringLiteral("-undone.txt");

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

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The last lines of a journal tell whether it is complete and undone.
JournalInfo inspect(const QString& file) {
    JournalInfo info;
    info.file = file;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    const qint64 size = f.size();
    f.seek(std::max<qint64>(0, size - 64));
    const QByteArray tail = '\n' + f.readAll();
    // Taken back: renamed (needs no room on a full disk), or, in older
    // journals and where the rename failed, marked on the last line.
    info.undone = file.endsWith(kUndoneSuffix) || tail.endsWith("\nundone\n");
    info.complete = tail.contains("\ncomplete\n");
    return info;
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
    }
    return {};
}

}  // namespace

QString undoneJournalName(const QString& file) {
    if (file.endsWith(kUndoneSuffix) || !file.endsWith(QStringLiteral(".txt")))
        return file;
    return file.chopped(4) + kUndoneSuffix;
}

QString plainJournalName(const QString& file) {
    if (!file.endsWith(kUndoneSuffix))
        return file;
    return file.chopped(kUndoneSuffix.size()) + QStringLiteral(".txt");
}

std::optional<qint64> journalEndNanos(const QString& file) {
    if (!inspect(file).complete)
        return std::nullopt;
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool sameEntry(const EntryIdentity& journaled, const std::optional<EntryIdentity>& now,
               std::optional<qint64> endNanos) {
    if (journaled.stamp == EntryIdentity::Stamp::None)
        return true;
    if (!now || now->device != journaled.device || now->inode != journaled.inode ||
        now->stamp != journaled.stamp)
        return false;
    if (journaled.stamp == EntryIdentity::Stamp::Birth)
        return now->stampNanos == journaled.stampNanos;
    return now->stampNanos >= journaled.stampNanos && (!endNanos || now->stampNanos <= *endNanos);
}

bool markUndone(const QString& file) {
    const QString undone = undoneJournalName(file);
    if (undone != file &&
        ::renameat2(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD,
                    QFile::encodeName(undone).constData(), RENAME_NOREPLACE) == 0) {
        syncFolder(QFile::encodeName(QFileInfo(file).absolutePath()));
        return true;
    }
    return appendMark(file, "undone");
}

QString setJournalAside(const QString& file) {
    const QString aside = file + QStringLiteral(".defekt");
    if (::renameat2(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD,
                    QFile::encodeName(aside).constData(), RENAME_NOREPLACE) != 0)
        return file;
    return aside;
}

QString journalSetAsideMessage(const QString& asideFile) {
    if (!asideFile.endsWith(QStringLiteral(".defekt")))
        return QStringLiteral("Journal %1 ist unlesbar und l\u00e4sst sich nicht beiseitelegen!")
            .arg(asideFile);
    return QStringLiteral("Journal unlesbar, beiseitegelegt als %1!")
        .arg(QFileInfo(asideFile).fileName());
}

bool journalReadable(const QString& file) {
    const std::optional<JournalContent> content = readJournal(file);
    return content && !content->empty();
}

bool appendMark(const QString& file, const char* mark) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    // After a crash the last line may lack its end: start a line of its own.
    const QByteArray line = '\n' + QByteArray(mark) + '\n';
    const bool ok = writeAll(fd, line.constData(), line.size());
    ::close(fd);
    return ok;
}

QString defaultJournalFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/namwandel");
}

QString journalWriteFailedMessage() {
    return QStringLiteral(
        "Journal für \"Rückgängig\" kann nicht geschrieben werden, nichts wurde geändert!");
}

QString journalCutOffMessage() {
    return QStringLiteral(
        "Journal für \"Rückgängig\" kann nicht weitergeschrieben werden, "
        "die übrigen Einträge bleiben unverändert!");
}

JournalStore::JournalStore(QString folder, int keep) : folder_(std::move(folder)), keep_(keep) {}

std::vector<JournalInfo> JournalStore::list() const {
    QDir dir(folder_);
    QStringList names = dir.entryList({QStringLiteral("journal-*.txt")}, QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    std::vector<JournalInfo> out;
    for (const QString& n : names)
        out.push_back(inspect(dir.filePath(n)));
    return out;
}

std::optional<JournalInfo> JournalStore::nextRedo() const {
    std::optional<JournalInfo> found;
    for (const JournalInfo& j : list()) {
        if (!j.undone)
            break;
        found = j;
    }
    return found;
}

std::optional<JournalInfo> JournalStore::nextUndo() const {
    for (const JournalInfo& j : list()) {
        if (!j.undone)
            return j;
    }
    return std::nullopt;
}

bool JournalStore::lastBatchUnfinished() const {
    const std::optional<JournalInfo> j = nextUndo();
    return j && !j->complete;
}

void JournalStore::prune() const {
    const std::vector<JournalInfo> all = list();
    for (size_t i = size_t(std::max(keep_, 0)); i < all.size(); ++i)
        QFile::remove(all[i].file);
}

JournalWriter::JournalWriter(const JournalStore& store, FileSystem* fs) : store_(store), fs_(fs) {}

// begin() comes from the run's thread; parts may come from the part feed's.
// Where the file system allows no looks from there, the records of those
// parts carry the number alone.
EntryBatch* JournalWriter::looks() {
    if (fs_ == nullptr)
        return nullptr;
    if (std::this_thread::get_id() == owner_) {
        if (!looks_)
            looks_ = fs_->entryBatch();
        return looks_.get();
    }
    return threadLooks_.get();
}

JournalWriter::~JournalWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

QByteArray journalHead(const BatchPlan& plan) {
    QByteArray text = kMagic + '\n';
    text += "batch\t" + kindName(plan.kind).toUtf8() + '\t';
    appendNumber(text, qint64(plan.steps.size()));
    text += '\n';
    return text;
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
                char digits[8];
                std::snprintf(digits, sizeof digits, ".%06d", int(s.oldTimeNanos));
                text += digits;
            }
            text += '\t';
            appendNumber(text, s.newTime);
            text += '\t';
            appendPath(text, QStringView(s.oldPath).mid(dir.size()));
        } else {
            text += "R\t";
            appendNumber(text, qint64(row));
            text += '\t';
            appendNumber(text, s.id);
            text += '\t';
            appendPath(text, QStringView(s.oldPath).mid(dir.size()));
            text += '\t';
            // A new path outside the folder is no name: keep it whole.
            appendPath(text, s.newPath.startsWith(dir) ? QStringView(s.newPath).mid(dir.size())
                                                       : QStringView(s.newPath));
            text += '\t';
            // The number alone is no proof: it is handed on once the entry
            // is gone. Looked at now, before the run renames the entry.
            std::optional<EntryIdentity> id = looks ? looks->identity(s.oldPath) : std::nullopt;
            if (!id || s.id == 0 || id->inode != s.id)
                id = EntryIdentity{};
            appendIdentity(text, *id);
        }
        text += '\n';
        ++records;
    }
    return records;
}

}  // namespace

bool JournalWriter::begin(const BatchPlan& plan, bool inParts, QString& message) {
    message.clear();
    if (fs_ != nullptr && !plan.isDates()) {
        looks_ = fs_->entryBatch();
        threadLooks_ = looks_->forAnotherThread();
    }
    // Its records come with its parts.
    if (inParts)
        return true;
    QByteArray text = journalHead(plan);
    const int records =
        appendRecords(text, plan, 0, int(plan.steps.size()), plan.isDates() ? nullptr : looks());
    text += "plan-end\n";
    // A batch that can change nothing leaves no journal: undo would have
    // nothing to take back and would hide the batch before.
    if (records == 0)
        return true;
    return create(text, message);
}

// The journal is made with its first part that holds a record: until then
// the batch has changed nothing. Each later part is flushed (the file's
// data) before the run may touch its entries.
bool JournalWriter::part(const BatchPlan& plan, int from, int to, QString& message) {
    QByteArray text = fd_ < 0 ? journalHead(plan) : QByteArray();
    const int records = appendRecords(text, plan, from, to, plan.isDates() ? nullptr : looks());
    if (to == int(plan.steps.size()) && (fd_ >= 0 || records > 0))
        text += "plan-end\n";
    if (fd_ < 0)
        return records == 0 || create(text, message);
    if (writeAll(fd_, text.constData(), text.size()) && ::fdatasync(fd_) == 0)
        return true;
    message = journalCutOffMessage();
    return false;
}

bool JournalWriter::create(const QByteArray& text, QString& message) {
    message = journalWriteFailedMessage();
    const bool existed = QDir(store_.folder()).exists();
    if (!QDir().mkpath(store_.folder()))
        return false;
    const QByteArray stateFolder = QFile::encodeName(store_.folder());
    if (!existed && !syncFolder(QFile::encodeName(QFileInfo(store_.folder()).absolutePath())))
        return false;
    // Names sort in the order the journals were made.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    for (int n = 0; n < 1000 && fd_ < 0; ++n) {
        file_ = !wantedFile_.isEmpty() ? wantedFile_
                                       : store_.folder() + QStringLiteral("/journal-%1-%2.txt")
                                                               .arg(stamp)
                                                               .arg(n, 3, 10, QLatin1Char('0'));
        fd_ = ::open(QFile::encodeName(file_).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno != EEXIST || !wantedFile_.isEmpty())) {
            file_.clear();
            return false;
        }
    }
    if (fd_ < 0)
        return false;
    const bool ok = writeAll(fd_, text.constData(), text.size()) && ::fsync(fd_) == 0 &&
                    syncFolder(stateFolder);
    if (!ok) {
        ::close(fd_);
        fd_ = -1;
        QFile::remove(file_);
        file_.clear();
        return false;
    }
    store_.prune();
    message.clear();
    return true;
}

void JournalWriter::outcome(int row, StepOutcome outcome) {
    if (outcome == StepOutcome::NotRun || fd_ < 0)
        return;
    block_ += "O\t";
    appendNumber(block_, qint64(row));
    block_ += outcome == StepOutcome::Done ? "\td\n" : "\tf\n";
    if (block_.size() >= kBlockBytes)
        flushBlock();
}

void JournalWriter::parked(int row, const QString& tempName) {
    if (fd_ < 0)
        return;
    block_ += "P\t" + QByteArray::number(row) + '\t';
    appendPath(block_, tempName.isEmpty() ? QStringLiteral("-") : tempName);
    block_ += '\n';
}

// Written without a flush to disk: undo looks at the disk, not at these.
void JournalWriter::flushBlock() {
    if (!block_.isEmpty() && writeAll(fd_, block_.constData(), block_.size()))
        block_.clear();
}

void JournalWriter::finish() {
    if (fd_ < 0)
        return;
    // No flush to disk for the mark either: forcing it out would force out
    // every rename of the batch with it. Lost in a crash, the batch merely
    // looks unfinished, and its undo finds the entries where they are.
    block_ += "complete\n";
    flushBlock();
    ::close(fd_);
    fd_ = -1;
}

namespace {

template <typename Plan>
BatchResult journaled(FileSystem& fs, Plan&& plan, BatchReporter& reporter,
                      const JournalStore& store, bool resolveChains) {
    JournalWriter writer(store, &fs);
    ExecuteOptions options;
    options.resolveChains = resolveChains;
    options.observer = &writer;
    return executePlan(fs, std::forward<Plan>(plan), reporter, options);
}

}  // namespace

BatchResult runJournaled(FileSystem& fs, const BatchPlan& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains) {
    return journaled(fs, plan, reporter, store, resolveChains);
}

BatchResult runJournaled(FileSystem& fs, BatchPlan&& plan, BatchReporter& reporter,
                         const JournalStore& store, bool resolveChains) {
    return journaled(fs, std::move(plan), reporter, store, resolveChains);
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
        if (line == "plan-end")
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
