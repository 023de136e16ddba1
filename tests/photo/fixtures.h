#pragma once
// Pictures made on the spot: a small JPEG or PNG from Qt, a raw-like TIFF
// written byte by byte, and EXIF put into them with exiv2 itself.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace nw::test {

QByteArray jpegBytes(int width = 16, int height = 16);
QByteArray pngBytes(int width = 16, int height = 16);
// An uncompressed grey TIFF with the tags a camera's raw file starts with.
QByteArray tiffBytes();

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// One ASCII EXIF field by tag number and group ("Photo", "Image").
struct ExifField {
    uint16_t tag;
    std::string group;
    std::string value;
};
// Tags of the capture time.
inline constexpr uint16_t kDateTime = 0x0132;
inline constexpr uint16_t kDateTimeOriginal = 0x9003;
inline constexpr uint16_t kDateTimeDigitized = 0x9004;
inline constexpr uint16_t kOffsetTimeOriginal = 0x9011;
inline constexpr uint16_t kOffsetTimeDigitized = 0x9012;
inline constexpr uint16_t kSubSecTimeOriginal = 0x9291;
inline constexpr uint16_t kSubSecTimeDigitized = 0x9292;

// Writes the fields into the picture at path through exiv2; false when
// exiv2 refuses.
bool setExif(const QString& path, const std::vector<ExifField>& fields);

}  // namespace nw::test
