// Broken and hostile pictures: truncated, bit-flipped, with absurd counts,
// offsets and directories that point back at themselves. Each must come out
// as a capture time or none; a crash or a hang is a failure. The reads run
// in child processes, so that one that hangs can be ended and named.
#include "photo/capturetime.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <random>

#include "fixtures.h"

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// One spoilt picture; what names its source and the change, and ends up in the failure message.
struct Mutant {
    std::string what;
    QByteArray bytes;
};

// Where the TIFF structure of an EXIF block lies in a file, found by walking
// it the way a reader would; only to know which bytes to spoil.
struct TiffLayout {
    // Offsets stored inside the TIFF structure count from here, not from the start of the file.
    qsizetype base = 0;  // file offset of the TIFF header
    bool little = true;
    struct Ifd {
        std::string name;
        qsizetype at;  // file offset of its entry count
        int entries;
    };
    // IFD0 comes first, then the directory found through its 0x8769 entry. Empty if IFD0 has
    // offset zero or lies outside the file.
    std::vector<Ifd> ifds;
};

// Takes the most significant byte first in either order: bytes 34 12 read as little-endian give
// 0x1234. The caller must keep the whole field inside b.
quint32 get(const QByteArray& b, qsizetype at, int width, bool little) {
    quint32 v = 0;
    for (int i = 0; i < width; ++i) {
        const quint32 byte = quint8(b[at + (little ? width - 1 - i : i)]);
        v = (v << 8) | byte;
    }
    return v;
}

// A field that does not fit inside b is left alone, so such a mutant equals its source.
void put(QByteArray& b, qsizetype at, int width, bool little, quint32 v) {
    if (at < 0 || at + width > b.size())
        return;
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (little ? i : width - 1 - i);
        b[at + i] = char((v >> shift) & 0xFF);
    }
}

// Follows only the header's link to IFD0 and the 0x8769 pointers in IFD0; links to a next
// directory are not walked.
TiffLayout layoutOf(const QByteArray& b, qsizetype base) {
    TiffLayout l;
    l.base = base;
    l.little = b.mid(base, 2) == "II";
    const auto ifdAt = [&](const std::string& name, quint32 offset) {
        const qsizetype at = base + qsizetype(offset);
        // Offset zero means no directory, and the two bytes of the entry count must exist before
        // get reads them.
        if (offset == 0 || at + 2 > b.size())
            return;
        l.ifds.push_back({name, at, int(get(b, at, 2, l.little))});
    };
    ifdAt("IFD0", get(b, base + 4, 4, l.little));
    if (l.ifds.empty())
        return l;
    // A copy, because ifdAt pushes into the same vector in the loop below and may move its
    // elements.
    const TiffLayout::Ifd ifd0 = l.ifds.front();
    for (int e = 0; e < ifd0.entries; ++e) {
        // An entry takes 12 bytes: tag 2, type 2, count 4, value or offset 4. Entry 3 of a
        // directory at 8 is at 8 + 2 + 36 = 46.
        const qsizetype entry = ifd0.at + 2 + 12 * e;
        if (get(b, entry, 2, l.little) == 0x8769)
            ifdAt("Exif IFD", get(b, entry + 8, 4, l.little));
    }
    return l;
}

void addStructureMutants(const std::string& name, const QByteArray& b, const TiffLayout& l,
                         std::vector<Mutant>& out) {
    // Each change starts from a fresh copy of b, so mutants do not add up and a failure points to
    // one change.
    const auto mutant = [&](const std::string& what, auto change) {
        QByteArray m = b;
        change(m);
        out.push_back({name + ": " + what, m});
    };
    for (const TiffLayout::Ifd& ifd : l.ifds) {
        const std::string at = " of " + ifd.name;
        // A count of 0xFFFF claims 65535 * 12 = 786420 bytes of entries.
        for (quint32 count : {0xFFFFu, 0x8000u, 0u, 1u})
            mutant("entry count " + std::to_string(count) + at,
                   [&](QByteArray& m) { put(m, ifd.at, 2, l.little, count); });
        // The link to the next directory follows the last entry: with 11 entries at 8 it is at
        // 142.
        const qsizetype next = ifd.at + 2 + 12 * ifd.entries;
        const quint32 self = quint32(ifd.at - l.base);
        mutant("next directory is itself" + at,
               [&](QByteArray& m) { put(m, next, 4, l.little, self); });
        mutant("next directory far away" + at,
               [&](QByteArray& m) { put(m, next, 4, l.little, 0xFFFFFFF0u); });
        for (int e = 0; e < ifd.entries; ++e) {
            const qsizetype entry = ifd.at + 2 + 12 * e;
            const std::string which = " of entry " + std::to_string(e) + at;
            for (quint32 type : {0u, 12u, 0xFFFFu})
                mutant("type " + std::to_string(type) + which,
                       [&](QByteArray& m) { put(m, entry + 2, 2, l.little, type); });
            // The large counts overflow a 32-bit size computation: 0xFFFFFFFF elements of 8 bytes
            // wrap to 0xFFFFFFF8.
            for (quint32 count : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u, 0u})
                mutant("count " + std::to_string(count) + which,
                       [&](QByteArray& m) { put(m, entry + 4, 4, l.little, count); });
            // Where the value fits into four bytes, this field holds the value itself, so the
            // change spoils that instead of an offset.
            for (quint32 offset : {0xFFFFFFF0u, 0x7FFFFFFFu, 0u, self})
                mutant("offset " + std::to_string(offset) + which,
                       [&](QByteArray& m) { put(m, entry + 8, 4, l.little, offset); });
        }
    }
    // The EXIF directory pointing back to the first, and to itself.
    if (l.ifds.size() == 2) {
        const TiffLayout::Ifd& ifd0 = l.ifds[0];
        for (int e = 0; e < ifd0.entries; ++e) {
            const qsizetype entry = ifd0.at + 2 + 12 * e;
            if (get(b, entry, 2, l.little) != 0x8769)
                continue;
            // IFD0 holds the pointer being followed, so a reader that keeps no record of visited
            // directories would go round forever.
            mutant("Exif IFD is IFD0", [&](QByteArray& m) {
                put(m, entry + 8, 4, l.little, quint32(ifd0.at - l.base));
            });
            const TiffLayout::Ifd& exif = l.ifds[1];
            for (int x = 0; x < exif.entries; ++x)
                mutant("Exif IFD entry " + std::to_string(x) + " is a pointer to itself",
                       [&](QByteArray& m) {
                           // Type 4 and count 1 make the entry a well-formed pointer, so that the
                           // loop is the only thing wrong with it.
                           const qsizetype xe = exif.at + 2 + 12 * x;
                           put(m, xe, 2, l.little, 0x8769);
                           put(m, xe + 2, 2, l.little, 4);
                           put(m, xe + 4, 4, l.little, 1);
                           put(m, xe + 8, 4, l.little, quint32(exif.at - l.base));
                       });
        }
    }
}

// Spoils bytes without regard to their meaning. Flips and overwrites start in from up to but not
// including to, which must not be empty; truncations cover the whole file.
void addGenericMutants(const std::string& name, const QByteArray& b, qsizetype from, qsizetype to,
                       std::vector<Mutant>& out) {
    // Truncations: every byte of the header region up to a point, then
    // evenly through the rest.
    const qsizetype step = std::max<qsizetype>(1, (to - from) / 60);
    for (qsizetype at = 0; at < b.size(); at += at < from + 64 ? 1 : step)
        out.push_back({name + ": cut at " + std::to_string(at), b.left(at)});
    // The fixed seed repeats the same choices from run to run, so a failing mutant can be made
    // again. Both ends of the distribution are included, hence to - 1.
    std::mt19937 random(20240714);
    std::uniform_int_distribution<qsizetype> where(from, to - 1);
    // Starts at 1 because XOR with 0 would leave the byte as it was.
    std::uniform_int_distribution<int> flip(1, 255);
    for (int i = 0; i < 120; ++i) {
        QByteArray m = b;
        const qsizetype at = where(random);
        m[at] = char(m[at] ^ flip(random));
        out.push_back({name + ": byte " + std::to_string(at) + " flipped", m});
    }
    for (int i = 0; i < 40; ++i) {
        QByteArray m = b;
        const qsizetype at = where(random);
        for (qsizetype k = at; k < std::min(at + 4, b.size()); ++k)
            m[k] = char(0xFF);
        out.push_back({name + ": 0xFFFFFFFF at " + std::to_string(at), m});
    }
}

const std::vector<test::ExifField> kFields = {
    {0x010F, "Image", "Canon"},
    {test::kDateTime, "Image", "2024:05:01 10:00:00"},
    {test::kDateTimeOriginal, "Photo", "2023:08:14 17:05:09"},
    {test::kSubSecTimeOriginal, "Photo", "47"},
    {test::kOffsetTimeOriginal, "Photo", "+02:00"},
    {test::kDateTimeDigitized, "Photo", "2023:08:14 17:05:09"},
};

// Makes the mutants of all three formats. Each base goes through a file, since setExif works on a
// path, and is read back with its EXIF. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::vector<Mutant> mutants(const QTemporaryDir& tmp) {
    std::vector<Mutant> out;
    const auto base = [&](const QString& name, const QByteArray& bytes) {
        const QString p = tmp.filePath(name);
        EXPECT_TRUE(test::writeFile(p, bytes));
        EXPECT_TRUE(test::setExif(p, kFields));
        const QByteArray withExif = test::readFile(p);
        // If the base itself gave no time, its mutants might be turned away before the code under
        // test reached the EXIF data.
        EXPECT_TRUE(readCaptureTime(p)) << "the unspoilt " << name.toStdString() << " must read";
        return withExif;
    };

    const QByteArray jpeg = base(u"base.jpg"_s, test::jpegBytes());
    const qsizetype exifAt = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    EXPECT_GT(exifAt, 0);
    if (exifAt > 0) {
        const qsizetype segment = exifAt - 4;  // the APP1 marker and its length
        // JPEG lengths are big-endian whatever the order inside the TIFF block. The length counts
        // its own two bytes but not the marker, so the segment ends at segment + 2 + length.
        const qsizetype length = qsizetype(get(jpeg, segment + 2, 2, false));
        addGenericMutants("JPEG", jpeg, segment, segment + 2 + length, out);
        addStructureMutants("JPEG", jpeg, layoutOf(jpeg, exifAt + 6), out);
        // As the length counts itself, 0 and 1 are impossible, 2 leaves an empty segment, and 8
        // ends right after the six bytes of the Exif signature.
        for (quint32 l : {0xFFFFu, 0u, 1u, 2u, 8u})
            out.push_back({"JPEG: APP1 length " + std::to_string(l), [&] {
                               QByteArray m = jpeg;
                               put(m, segment + 2, 2, false, l);
                               return m;
                           }()});
    }

    const QByteArray tiff = base(u"base.tif"_s, test::tiffBytes());
    addGenericMutants("TIFF", tiff, 0, tiff.size(), out);
    addStructureMutants("TIFF", tiff, layoutOf(tiff, 0), out);

    const QByteArray png = base(u"base.png"_s, test::pngBytes());
    // Starts after the eight-byte PNG signature.
    addGenericMutants("PNG", png, 8, png.size(), out);
    // Every chunk with a length that runs past the end.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = get(png, at, 4, false);
        for (quint32 l : {0xFFFFFFFFu, 0x7FFFFFFFu, length + 1})
            out.push_back(
                {"PNG: chunk " + png.mid(at + 4, 4).toStdString() + " length " + std::to_string(l),
                 [&] {
                     QByteArray m = png;
                     put(m, at, 4, false, l);
                     return m;
                 }()});
        // Length, type and checksum take 12 bytes around the data: a 13-byte header chunk at 8
        // puts the next one at 33.
        at += 12 + qsizetype(length);
    }
    return out;
}

TEST(HostileFiles, EndWithATimeOrNoneAndNeitherCrashNorHang) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::vector<Mutant> all = mutants(tmp);
    ASSERT_GT(all.size(), 500u);
    std::vector<QString> paths;
    for (size_t i = 0; i < all.size(); ++i) {
        paths.push_back(tmp.filePath(u"m%1"_s.arg(i)));
        ASSERT_TRUE(test::writeFile(paths.back(), all[i].bytes));
    }

    // A child reads the mutants from a given one on and tells the parent
    // which it starts; the parent ends a child that stays on one too long.
    constexpr int kDeadlineMs = 20000;  // only a hang takes this long
    // Each round forks a child that starts here. After a failure next moves past the mutant at
    // fault, so every round makes progress and one bad file does not hide the later ones.
    size_t next = 0;
    std::vector<std::string> failures;
    while (next < paths.size()) {
        int pipefd[2];
        ASSERT_EQ(::pipe(pipefd), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipefd[0]);
            for (size_t i = next; i < paths.size(); ++i) {
                // Sent before the read, so the last number the parent receives names the file the
                // child died or hung on.
                const quint32 started = quint32(i);
                if (::write(pipefd[1], &started, sizeof started) != sizeof started)
                    ::_exit(3);
                (void)readCaptureTime(paths[i]);
            }
            // No index reaches this value. _exit runs no destructors, so the child does not delete
            // the temporary directory the parent still uses.
            const quint32 done = 0xFFFFFFFF;
            ::_exit(::write(pipefd[1], &done, sizeof done) == sizeof done ? 0 : 3);
        }
        ::close(pipefd[1]);
        size_t current = next;
        bool finished = false;
        bool hung = false;
        for (;;) {
            pollfd p{pipefd[0], POLLIN, 0};
            // The deadline starts anew with each message, so it limits a single file and not the
            // whole run.
            const int ready = ::poll(&p, 1, kDeadlineMs);
            if (ready == 0) {
                hung = true;
                ::kill(child, SIGKILL);
                break;
            }
            quint32 message = 0;
            // The parent has closed its own write end, so a child that dies ends the pipe and read
            // returns 0 instead of blocking.
            const ssize_t got = ::read(pipefd[0], &message, sizeof message);
            if (got != sizeof message)
                break;  // the child is gone
            if (message == 0xFFFFFFFF) {
                finished = true;
                break;
            }
            current = message;
        }
        ::close(pipefd[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Only the final message together with exit status 0 counts as success; anything else is
        // blamed on the last file announced.
        if (finished && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break;
        // A hang is tested first, since the parent's own SIGKILL would otherwise be reported as a
        // crash by signal.
        std::string how = hung ? "hangs"
                          : WIFSIGNALED(status)
                              ? "ends with signal " + std::to_string(WTERMSIG(status))
                              : "ends with status " + std::to_string(WEXITSTATUS(status));
        failures.push_back(all[current].what + " " + how);
        next = current + 1;
    }
    std::string listed;
    for (size_t i = 0; i < failures.size() && i < 20; ++i)
        listed += "\n  " + failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << all.size()
                                  << " failed:" << listed;
}

}  // namespace
}  // namespace nw
