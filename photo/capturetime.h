#pragma once
// The moment a photo was taken, as its own metadata tells it (EXIF through
// exiv2), and a cache of it per file so that a preview planned again and
// again reads each file once.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nw {

struct CaptureTime {
    // The wall-clock date and time as the camera wrote them, with the
    // sub-seconds in the milliseconds of time: what a name shows.
    QDate date;
    QTime time;
    // Seconds east of UTC from OffsetTimeOriginal (or OffsetTimeDigitized
    // beside DateTimeDigitized); nullopt where the file writes none, and then
    // the wall clock is local time, as cameras write it.
    std::optional<qint32> offsetSeconds;
    // The instant, milliseconds since 1970-01-01 UTC, sub-seconds included:
    // exact with an offset; without one the wall clock read in the local
    // zone (Qt's, read when the file was read) with the offset in force on
    // that date. For ordering. A last-write time to set from an offset-less
    // capture time follows the program's own local-time rule (gaps, repeated
    // hours), which the caller applies to date and time.
    qint64 utcMsecs = 0;

    friend bool operator==(const CaptureTime&, const CaptureTime&) = default;
};

// EXIF DateTimeOriginal, else DateTimeDigitized, each with its sub-seconds and
// offset; DateTime (the last edit) is no capture time. hostPath is the file's
// path on this machine (names decoded as platform/namecodec.h does). Reads
// only what the format needs of the file's start; nullopt for anything that
// is not a regular file with a readable capture time. Never throws; safe to
// call from several threads at once.
std::optional<CaptureTime> readCaptureTime(const QString& hostPath);

// The same for a date, a time and an offset as EXIF writes them
// ("2024:07:14 09:30:05", "25" meaning .25 s, "+02:00"); exposed for tests
// and for readers of other metadata that uses these forms.
std::optional<CaptureTime> captureTimeFromExifText(std::string_view dateTime,
                                                   std::string_view subSeconds,
                                                   std::string_view offset);

// What tells a file's content apart from its earlier or later content: its
// device and inode (which a rename keeps) and its size and last-write time
// (which a change of the content moves on).
struct FileKey {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 lastWriteNanos = 0;  // nanoseconds since 1970-01-01 UTC
    friend bool operator==(const FileKey&, const FileKey&) = default;
};

// The key of the file hostPath names (a link is followed: its target's
// content is what is read); nullopt where it is missing or no regular file.
std::optional<FileKey> fileKeyOf(const QString& hostPath);

// Capture times by file, for any number of threads. An entry is looked up by
// device and inode and serves only while size and last-write time are the
// same; a file read again replaces its entry, so the cache holds one entry
// per file it has seen, and a renamed file keeps its entry.
class CaptureTimeCache {
  public:
    using Reader = std::function<std::optional<CaptureTime>(const QString& hostPath)>;
    // Without a reader, readCaptureTime.
    explicit CaptureTimeCache(Reader reader = {});

    // Looks at the file (one stat) and reads it only when its key is new.
    std::optional<CaptureTime> get(const QString& hostPath);
    // The same with the key the caller already has. What was read is kept
    // under the key of the file read, which is the given one unless the file
    // changed since.
    std::optional<CaptureTime> get(const QString& hostPath, const FileKey& key);

    void clear();
    size_t size() const;

  private:
    struct Identity {
        quint64 device;
        quint64 inode;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& id) const noexcept {
            return size_t(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
        }
    };
    struct Entry {
        qint64 size;
        qint64 lastWriteNanos;
        std::optional<CaptureTime> value;
    };

    // path is hostPath encoded, where no reader of the cache's own reads it.
    std::optional<CaptureTime> get(const QString& hostPath, const QByteArray& path,
                                   const FileKey& key);
    // Whether key has an entry that serves, and its value.
    bool find(const FileKey& key, std::optional<CaptureTime>& value) const;
    void store(const FileKey& key, const std::optional<CaptureTime>& value);

    Reader reader_;
    mutable std::mutex mutex_;
    std::unordered_map<Identity, Entry, IdentityHash> entries_;
};

}  // namespace nw
