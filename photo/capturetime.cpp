#include "photo/capturetime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exiv2/exiv2.hpp>
#include <memory>
#include <string_view>
#include <vector>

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

bool digitsAt(std::string_view s, size_t at, size_t count, int& value) {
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

std::optional<qint32> parseOffset(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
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

int parseSubSecondMillis(std::string_view s) {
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
    // localtime_r rather than Qt's local time: that one has the C library
    // look at the zone file again on every call, four times a photo. The
    // zone is the one tzset last read, as for the rest of the program.
    const auto offsetAt = [](qint64 msecs) {
        const time_t seconds = time_t(msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000);
        struct tm local;
        if (::localtime_r(&seconds, &local) == nullptr)
            return qint64(0);
        return qint64(local.tm_gmtoff) * 1000;
    };
    const qint64 guess = wallAsUtc - offsetAt(wallAsUtc);
    return wallAsUtc - offsetAt(guess);
}

// The text of an ASCII field as exiv2's own toString gives it, up to the
// first NUL, but without a string stream and a copy per field.
std::string_view text(const Exiv2::Exifdatum& datum) {
    if (datum.typeId() != Exiv2::asciiString)
        return {};
    const auto* value = dynamic_cast<const Exiv2::StringValueBase*>(&datum.value());
    if (value == nullptr)
        return {};
    const std::string_view s = value->value_;
    return s.substr(0, s.find('\0'));
}

std::optional<CaptureTime> fromExif(const Exiv2::ExifData& exif) {
    // Original first, then Digitized; TIFF/EP raw files may keep Original in
    // the first image directory instead of the EXIF one. Each with the
    // sub-seconds and offset of its own directory.
    enum Field { kDate, kSubSec, kOffset };
    struct Source {
        uint16_t tags[3];
        int ifd;
        std::string_view found[3];
        bool seen[3];
    };
    // By tag number and directory: findKey would build and compare the text
    // key of every field it passes. The directories' numbers are exiv2's.
    static const int photo = Exiv2::ExifKey(0x9003, "Photo").ifdId();
    static const int image = Exiv2::ExifKey(0x9003, "Image").ifdId();
    Source sources[] = {
        {{0x9003, 0x9291, 0x9011}, photo, {}, {}},
        {{0x9003, 0x9291, 0x9011}, image, {}, {}},
        {{0x9004, 0x9292, 0x9012}, photo, {}, {}},
    };
    // One pass; the first of a repeated field counts, as findKey would have it.
    for (const Exiv2::Exifdatum& datum : exif) {
        const uint16_t tag = datum.tag();
        if (tag < 0x9003 || tag > 0x9292)
            continue;
        const int ifd = datum.ifdId();
        for (Source& s : sources) {
            if (s.ifd != ifd)
                continue;
            for (int f = kDate; f <= kOffset; ++f) {
                if (s.tags[f] == tag && !s.seen[f]) {
                    s.seen[f] = true;
                    s.found[f] = text(datum);
                }
            }
        }
    }
    for (const Source& s : sources) {
        if (s.found[kDate].empty())
            continue;
        std::optional<CaptureTime> t =
            captureTimeFromExifText(s.found[kDate], s.found[kSubSec], s.found[kOffset]);
        if (t)
            return t;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CaptureTime> captureTimeFromExifText(std::string_view dateTime,
                                                   std::string_view subSeconds,
                                                   std::string_view offset) {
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
    // The wall clock read as UTC, by day number: a QDateTime would look up
    // its zone only to be told it is UTC.
    constexpr qint64 kJulianDayOf1970 = 2440588;
    const qint64 wallAsUtc =
        (date.toJulianDay() - kJulianDayOf1970) * 86400000 + time.msecsSinceStartOfDay();
    t.utcMsecs = t.offsetSeconds ? wallAsUtc - qint64(*t.offsetSeconds) * 1000
                                 : localWallToUtcMsecs(wallAsUtc);
    return t;
}

namespace {

// An EXIF block lives in one APP1 segment of at most 64 KiB, and cameras put
// it first: this much of a JPEG's start nearly always holds it.
constexpr size_t kHeadBytes = 64 * 1024;
// What is read first: a page holds a JPEG's first segments and, without a
// thumbnail, its whole EXIF block; the rest of the head is read only where
// that block, or a format other than JPEG, goes on past it.
constexpr size_t kFirstBytes = 4 * 1024;

// The start of a file, in a buffer of its thread's that is allocated once and
// never cleared: only the bytes read are looked at.
struct Head {
    std::unique_ptr<Exiv2::byte[]> bytes{new Exiv2::byte[kHeadBytes]};
    size_t size = 0;
    qint64 fileSize = 0;
    // The file the bytes came from, as the open descriptor tells it.
    FileKey key;

    bool jpeg() const {
        return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    }
    bool whole() const { return qint64(size) >= fileSize; }
};

std::optional<CaptureTime> readFrom(Exiv2::Image& image) {
    image.readMetadata();
    return fromExif(image.exifData());
}

// Where the TIFF block of the first APP1 "Exif" segment lies in the head
// (start, length), going by the segments' markers and lengths only; nullopt
// when the image data or the head's end comes first. `needed` is then how
// much of the file a head should hold for the walk to get further: the
// end of the EXIF segment where its start is in the head, else all of
// kHeadBytes.
std::optional<std::pair<size_t, size_t>> exifBlock(const Head& head, size_t& needed) {
    static constexpr Exiv2::byte kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
    const Exiv2::byte* const b = head.bytes.get();
    needed = kHeadBytes;
    size_t at = 2;  // past SOI
    while (at + 4 <= head.size) {
        if (b[at] != 0xFF)
            return std::nullopt;
        const Exiv2::byte marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // Standalone markers carry no length; SOS starts the image data.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (length < 2)
            return std::nullopt;
        const bool exif = marker == 0xE1 && length >= 2 + sizeof kExifId &&
                          at + 4 + sizeof kExifId <= head.size &&
                          std::equal(std::begin(kExifId), std::end(kExifId), b + at + 4);
        if (at + 2 + length > head.size) {
            if (exif || (marker == 0xE1 && at + 4 + sizeof kExifId > head.size))
                needed = std::min(at + 2 + length, kHeadBytes);
            return std::nullopt;
        }
        if (exif)
            return std::pair(at + 4 + sizeof kExifId, length - 2 - sizeof kExifId);
        at += 2 + length;
    }
    return std::nullopt;
}

// Reads on until the head holds `want` bytes or the file ends.
bool fill(int fd, Head& head, size_t want) {
    want = std::min(want, kHeadBytes);
    while (head.size < want) {
        const ssize_t n = ::read(fd, head.bytes.get() + head.size, want - head.size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        head.size += size_t(n);
    }
    return true;
}

// The file's start, read with one open and as few reads as it takes; false
// for anything but a regular file. Opened without blocking, so a pipe or
// a device put in a file's place is refused, not waited for.
bool readHead(const QByteArray& path, Head& head) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    head.size = 0;
    if (ok) {
        head.fileSize = qint64(st.st_size);
        head.key = FileKey{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                           qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        // Up to the size the file had, so that a whole small file takes no
        // further read to find its end.
        ok = fill(fd, head, size_t(std::clamp<qint64>(head.fileSize, 1, kFirstBytes)));
        if (ok && head.size == kFirstBytes && !head.whole()) {
            size_t needed = kHeadBytes;
            if (!head.jpeg() || !exifBlock(head, needed))
                ok = fill(fd, head, needed);
        }
    }
    ::close(fd);
    return ok;
}

// `final` tells whether the answer stands, or the file itself might hold
// more than its head.
std::optional<CaptureTime> fromHead(const Head& head, bool& final) {
    final = head.whole();
    if (head.jpeg()) {
        // The common case, a camera's APP1 "Exif" segment among the first
        // ones: its TIFF block goes to exiv2's EXIF decoder directly, which
        // spares the JPEG reader's copies of every other segment. That
        // reader, on the head or on the file, would decode the same first
        // block, so what the block holds is the answer.
        size_t needed = 0;
        if (const std::optional<std::pair<size_t, size_t>> block = exifBlock(head, needed)) {
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(exif, head.bytes.get() + block->first,
                                      uint32_t(block->second));
            final = true;
            return fromExif(exif);
        }
    }
    // MemIo reads straight from the buffer and copies only on a write.
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(head.bytes.get(), long(head.size)));
    if (head.jpeg()) {
        Exiv2::JpegImage image(io, false);
        return readFrom(image);
    }
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (image.get() == nullptr)
        return std::nullopt;
    return readFrom(*image);
}

}  // namespace

namespace {

// `read`, where given, is the key of the file whose bytes were read: a file
// put in the path's place after its key was taken is not the one the key
// names.
std::optional<CaptureTime> readCaptureTimeAt(const QByteArray& path,
                                             std::optional<FileKey>* read = nullptr) {
    thread_local Head head;
    if (!readHead(path, head))
        return std::nullopt;
    if (read != nullptr)
        *read = head.key;
    initialiseExiv2();
    if (head.jpeg() || head.whole()) {
        bool final = false;
        try {
            std::optional<CaptureTime> t = fromHead(head, final);
            if (t || final)
                return t;
        } catch (...) {
            // A segment that goes on past the head: the file itself decides.
            if (final)
                return std::nullopt;
        }
    }
    // TIFF-based formats (raw files) point anywhere in the file, and a JPEG
    // may keep its EXIF block behind a large other segment.
    try {
        // A FileIo of its own rather than open(path): that one would take a
        // name like "http://..." or "-" for a download or standard input.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path.toStdString()));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (image.get() == nullptr)
            return std::nullopt;
        return readFrom(*image);
    } catch (...) {
        // Whatever exiv2 makes of a broken file (its own errors, a refused
        // allocation): the file has no readable capture time.
        return std::nullopt;
    }
}

std::optional<FileKey> fileKeyAt(const QByteArray& path) {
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

}  // namespace

std::optional<CaptureTime> readCaptureTime(const QString& hostPath) {
    QByteArray path;
    if (!encodeName(hostPath, path))
        return std::nullopt;
    return readCaptureTimeAt(path);
}

std::optional<FileKey> fileKeyOf(const QString& hostPath) {
    QByteArray path;
    if (!encodeName(hostPath, path))
        return std::nullopt;
    return fileKeyAt(path);
}

CaptureTimeCache::CaptureTimeCache(Reader reader) : reader_(std::move(reader)) {}

std::optional<CaptureTime> CaptureTimeCache::get(const QString& hostPath) {
    // The name encoded once for the look at the file and its reading.
    QByteArray path;
    if (!encodeName(hostPath, path))
        return std::nullopt;
    const std::optional<FileKey> key = fileKeyAt(path);
    if (!key)
        return std::nullopt;
    return get(hostPath, path, *key);
}

std::optional<CaptureTime> CaptureTimeCache::get(const QString& hostPath, const FileKey& key) {
    QByteArray path;
    if (!reader_ && !encodeName(hostPath, path))
        return std::nullopt;
    return get(hostPath, path, key);
}

std::optional<CaptureTime> CaptureTimeCache::get(const QString& hostPath, const QByteArray& path,
                                                 const FileKey& key) {
    std::optional<CaptureTime> value;
    if (find(key, value))
        return value;
    // Read outside the lock, so threads read files side by side; two that
    // read the same file at once store the same value.
    if (reader_) {
        value = reader_(hostPath);
        store(key, value);
        return value;
    }
    // Kept under the file actually read: where the path names another file
    // by now (renamed, replaced), the answer is that file's, and the key
    // taken before must not serve it to the file it named.
    std::optional<FileKey> read;
    value = readCaptureTimeAt(path, &read);
    if (read)
        store(*read, value);
    return value;
}

bool CaptureTimeCache::find(const FileKey& key, std::optional<CaptureTime>& value) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(Identity{key.device, key.inode});
    if (it == entries_.end() || it->second.size != key.size ||
        it->second.lastWriteNanos != key.lastWriteNanos)
        return false;
    value = it->second.value;
    return true;
}

void CaptureTimeCache::store(const FileKey& key, const std::optional<CaptureTime>& value) {
    std::lock_guard lock(mutex_);
    entries_[Identity{key.device, key.inode}] = Entry{key.size, key.lastWriteNanos, value};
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
