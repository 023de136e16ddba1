#include "photo/capturetime.h"

#include <sys/stat.h>
#include <QDateTime>
#include <exiv2/exiv2.hpp>

#include "platform/namecodec.h"

namespace nw {

namespace {

// The XMP toolkit keeps a registry of namespaces that readMetadata may add
// to from any thread; exiv2 serialises that only when it was initialised
// with a lock, and the initialisation itself must run once, before any
// other use. Its warnings about odd files would go to stderr: they are
// nothing the user can act on, a file simply has no capture time.
std::mutex xmpMutex;

void lockXmp(void*, bool lock) {
    if (lock)
        xmpMutex.lock();
    else
        xmpMutex.unlock();
}

void initialiseExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
#ifdef EXV_ENABLE_BMFF
        // Built in but off unless asked for: CR3, HEIC, AVIF.
        Exiv2::enableBMFF(true);
#endif
    });
}

bool digitsAt(const std::string& s, size_t at, size_t count, int& value) {
    if (at + count > s.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

std::optional<qint32> parseOffset(const std::string& text) {
    std::string s = text;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    if (s == "Z")
        return 0;
    int hours = 0;
    int minutes = 0;
    if (s.size() != 6 || (s[0] != '+' && s[0] != '-') || s[3] != ':' || !digitsAt(s, 1, 2, hours) ||
        !digitsAt(s, 4, 2, minutes) || minutes > 59 || hours * 60 + minutes > 18 * 60)
        return std::nullopt;
    const qint32 seconds = (hours * 60 + minutes) * 60;
    return s[0] == '-' ? -seconds : seconds;
}

int parseSubSecondMillis(const std::string& s) {
    // Digits of a fraction: "5" is .5 s, "1234" is .1234 s; more than
    // milliseconds is more than ordering needs.
    int millis = 0;
    int digits = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        if (digits < 3)
            millis = millis * 10 + (c - '0');
        ++digits;
    }
    for (int d = digits; d < 3; ++d)
        millis *= 10;
    return millis;
}

qint64 localWallToUtcMsecs(qint64 wallAsUtc) {
    // The offset in force at the instant the wall clock names: guess with the
    // offset at the wall clock read as UTC, then correct once with the offset
    // at the guess, which settles it on every day but those of a change.
    const auto offsetAt = [](qint64 msecs) {
        return qint64(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).offsetFromUtc()) * 1000;
    };
    const qint64 guess = wallAsUtc - offsetAt(wallAsUtc);
    return wallAsUtc - offsetAt(guess);
}

const Exiv2::Exifdatum* find(const Exiv2::ExifData& exif, uint16_t tag, const char* group) {
    const auto it = exif.findKey(Exiv2::ExifKey(tag, group));
    return it == exif.end() ? nullptr : &*it;
}

std::string text(const Exiv2::Exifdatum* datum) {
    if (datum == nullptr || datum->typeId() != Exiv2::asciiString)
        return {};
    return datum->toString();
}

std::optional<CaptureTime> fromExif(const Exiv2::ExifData& exif) {
    struct Source {
        uint16_t dateTag;
        const char* dateGroup;
        uint16_t subSecTag;
        uint16_t offsetTag;
    };
    // Original first, then Digitized; TIFF/EP raw files may keep Original in
    // the first image directory instead of the EXIF one.
    static constexpr Source sources[] = {
        {0x9003, "Photo", 0x9291, 0x9011},
        {0x9003, "Image", 0x9291, 0x9011},
        {0x9004, "Photo", 0x9292, 0x9012},
    };
    for (const Source& s : sources) {
        const std::string date = text(find(exif, s.dateTag, s.dateGroup));
        if (date.empty())
            continue;
        std::optional<CaptureTime> t =
            captureTimeFromExifText(date, text(find(exif, s.subSecTag, s.dateGroup)),
                                    text(find(exif, s.offsetTag, s.dateGroup)));
        if (t)
            return t;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CaptureTime> captureTimeFromExifText(const std::string& dateTime,
                                                   const std::string& subSeconds,
                                                   const std::string& offset) {
    // "YYYY:MM:DD HH:MM:SS"; some writers use other separators, which are
    // taken as they come. Blanks or zeros (an unset clock) are no time.
    int year, month, day, hour, minute, second;
    if (!digitsAt(dateTime, 0, 4, year) || !digitsAt(dateTime, 5, 2, month) ||
        !digitsAt(dateTime, 8, 2, day) || !digitsAt(dateTime, 11, 2, hour) ||
        !digitsAt(dateTime, 14, 2, minute) || !digitsAt(dateTime, 17, 2, second))
        return std::nullopt;
    for (size_t sep : {4, 7, 10, 13, 16}) {
        const char c = dateTime[sep];
        if (c >= '0' && c <= '9')
            return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, parseSubSecondMillis(subSeconds));
    if (year < 1 || !date.isValid() || !time.isValid())
        return std::nullopt;

    CaptureTime t;
    t.date = date;
    t.time = time;
    t.offsetSeconds = parseOffset(offset);
    const qint64 wallAsUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    t.utcMsecs = t.offsetSeconds ? wallAsUtc - qint64(*t.offsetSeconds) * 1000
                                 : localWallToUtcMsecs(wallAsUtc);
    return t;
}

std::optional<CaptureTime> readCaptureTime(const QString& hostPath) {
    QByteArray path;
    if (!encodeName(hostPath, path))
        return std::nullopt;
    // Only regular files: a pipe would block the open, a device never end.
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    initialiseExiv2();
    try {
        // A FileIo of its own rather than open(path): that one would take a
        // name like "http://..." or "-" for a download or standard input.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path.toStdString()));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (image.get() == nullptr)
            return std::nullopt;
        image->readMetadata();
        return fromExif(image->exifData());
    } catch (...) {
        // Whatever exiv2 makes of a broken file (its own errors, a refused
        // allocation): the file has no readable capture time.
        return std::nullopt;
    }
}

std::optional<FileKey> fileKeyOf(const QString& hostPath) {
    QByteArray path;
    if (!encodeName(hostPath, path))
        return std::nullopt;
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileKey key;
    key.device = quint64(st.st_dev);
    key.inode = quint64(st.st_ino);
    key.size = qint64(st.st_size);
    key.lastWriteNanos = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return key;
}

CaptureTimeCache::CaptureTimeCache(Reader reader) : reader_(std::move(reader)) {}

std::optional<CaptureTime> CaptureTimeCache::get(const QString& hostPath) {
    const std::optional<FileKey> key = fileKeyOf(hostPath);
    if (!key)
        return std::nullopt;
    return get(hostPath, *key);
}

std::optional<CaptureTime> CaptureTimeCache::get(const QString& hostPath, const FileKey& key) {
    const Identity id{key.device, key.inode};
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it != entries_.end() && it->second.size == key.size &&
            it->second.lastWriteNanos == key.lastWriteNanos)
            return it->second.value;
    }
    // Read outside the lock, so threads read files side by side; two that
    // read the same file at once store the same value.
    std::optional<CaptureTime> value = reader_(hostPath);
    std::lock_guard lock(mutex_);
    entries_[id] = Entry{key.size, key.lastWriteNanos, value};
    return value;
}

void CaptureTimeCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

size_t CaptureTimeCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace nw
