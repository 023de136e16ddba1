/*
 * Makes small test pictures in memory, moves byte arrays to and from disk, and adds EXIF fields to
 * a picture already on disk. JPEG and PNG share one pixel pattern encoded by Qt, while the TIFF is
 * put together field by field. setExif opens an existing file, so a caller writes the bytes to the
 * path before calling it. Failures come back as false or an empty array.
 */
#include "fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <exiv2/exiv2.hpp>

namespace nw::test {

namespace {

QByteArray imageBytes(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    // The pixel at x 3, y 5 gets red 48, green 80 and blue 96. qRgb keeps the low eight bits, so
    // the pattern repeats beyond 16 pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, (x ^ y) * 16));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void put16(QByteArray& b, uint16_t v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, uint32_t v) {
    put16(b, uint16_t(v & 0xFFFF));
    put16(b, uint16_t(v >> 16));
}

}  // namespace

QByteArray jpegBytes(int width, int height) {
    return imageBytes(width, height, "jpg");
}

QByteArray pngBytes(int width, int height) {
    return imageBytes(width, height, "png");
}

QByteArray tiffBytes() {
    // Little-endian, one IFD of 11 entries at offset 8, then the strings
    // and a 4x4 strip of grey pixels.
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t entries = 11;
    // Header 8, entry count 2, entries 132 and next-directory offset 4 put the data at 146; the
    // model then starts at 152 and the strip at 165.
    const uint32_t dataAt = 8 + 2 + entries * 12 + 4;
    const QByteArray make("Canon\0", 6);
    const QByteArray model("Canon EOS 5D\0", 13);
    const uint32_t makeAt = dataAt;
    const uint32_t modelAt = makeAt + uint32_t(make.size());
    const uint32_t stripAt = modelAt + uint32_t(model.size());
    // TIFF wants entries in ascending tag order. A 16-bit value can be written as 32 bits here
    // because little-endian order puts its low half first.
    const Entry table[entries] = {
        {0x00FE, 4, 1, 0},  // NewSubfileType
        {0x0100, 3, 1, 4},  // ImageWidth
        {0x0101, 3, 1, 4},  // ImageLength
        {0x0102, 3, 1, 8},  // BitsPerSample
        {0x0103, 3, 1, 1},  // Compression: none
        {0x0106, 3, 1, 1},  // Photometric: black is zero
        {0x010F, 2, uint32_t(make.size()), makeAt},
        {0x0110, 2, uint32_t(model.size()), modelAt},
        {0x0111, 4, 1, stripAt},  // StripOffsets
        {0x0116, 3, 1, 4},        // RowsPerStrip
        {0x0117, 4, 1, 16},       // StripByteCounts
    };
    QByteArray b("II*\0", 4);
    put32(b, 8);
    put16(b, uint16_t(entries));
    for (const Entry& e : table) {
        put16(b, e.tag);
        put16(b, e.type);
        put32(b, e.count);
        put32(b, e.value);
    }
    put32(b, 0);
    b += make;
    b += model;
    for (int i = 0; i < 16; ++i)
        b.append(char(i * 16));
    return b;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool setExif(const QString& path, const std::vector<ExifField>& fields) {
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (image.get() == nullptr)
            return false;
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // add appends without looking for an existing key, and it clones the value, so the local
        // one may go.
        for (const ExifField& f : fields) {
            Exiv2::AsciiValue value(f.value);
            exif.add(Exiv2::ExifKey(f.tag, f.group), &value);
        }
        image->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace nw::test
