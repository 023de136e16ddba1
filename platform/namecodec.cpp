#include "platform/namecodec.h"

#include <algorithm>

namespace nw {

namespace {

// Length of the valid UTF-8 sequence starting at p (at most `left` bytes
// available), or 0 when the lead byte does not start one. Rejects overlongs,
// encoded surrogates and code points above U+10FFFF.
int validSequenceLength(const unsigned char* p, qsizetype left, char32_t& codePoint) {
    const unsigned char b0 = p[0];
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        codePoint = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        codePoint = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;  // overlong
        else if (b0 == 0xED)
            hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        codePoint = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;  // overlong
        else if (b0 == 0xF4)
            hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    if (p[1] < lo || p[1] > hi)
        return 0;
    codePoint = (codePoint << 6) | (p[1] & 0x3F);
    for (int i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    return length;
}

}  // namespace

QString decodeName(const char* bytes, qsizetype length) {
    // Sized to the bytes, not grown: a folder's worth of names is kept, and a
    // grown block is rounded up to the next power of two.
    QString result(length, Qt::Uninitialized);
    result.truncate(decodeNameInto(reinterpret_cast<char16_t*>(result.data()), bytes, length));
    return result;
}

qsizetype decodeNameInto(char16_t* out, const char* bytes, qsizetype length) {
    char16_t* const first = out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    while (p < end) {
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        char32_t cp = 0;
        const int n = validSequenceLength(p, end - p, cp);
        if (n == 0) {
            *out++ = char16_t(0xDC00 + *p++);
        } else if (cp >= 0x10000) {
            *out++ = QChar::highSurrogate(cp);
            *out++ = QChar::lowSurrogate(cp);
            p += n;
        } else {
            *out++ = char16_t(cp);
            p += n;
        }
    }
    return out - first;
}

void appendDecodedName(QString& result, const char* bytes, qsizetype length) {
    // UTF-16 never needs more code units than UTF-8 has bytes.
    const qsizetype start = result.size();
    result.resize(start + length);
    char16_t* out = reinterpret_cast<char16_t*>(result.data()) + start;
    result.truncate(start + decodeNameInto(out, bytes, length));
}

QString decodeName(const QByteArray& bytes) {
    return decodeName(bytes.constData(), bytes.size());
}

QString displayName(const QString& name) {
    // Bytes 0x80 to 0x9F; 0xA0 to 0xFF are the Latin-1 characters of the same code.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    // Nearly every name has no stray byte: share it as it is.
    if (std::none_of(name.cbegin(), name.cend(),
                     [](QChar c) { return isEscapedByte(c.unicode()); }))
        return name;
    QString shown = name;
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (!isEscapedByte(u))
            continue;
        const char16_t byte = u - 0xDC00;
        if (byte >= 0xA0)
            c = QChar(byte);
        else if (byte >= 0x80)
            c = QChar(kHigh[byte - 0x80]);
        else
            c = QChar(0xFFFD);
    }
    return shown;
}

bool appendEncodedName(QStringView text, QByteArray& out) {
    // Written through a pointer into room made once: this runs for every
    // rename and every journal line of a batch.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    char* o = out.data() + start;
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    bool ok = true;
    while (p < end) {
        char32_t cp = *p++;
        if (cp < 0x80) {
            if (cp == 0) {
                ok = false;
                break;
            }
            *o++ = char(cp);
            continue;
        }
        if (QChar::isHighSurrogate(cp)) {
            if (p == end || !QChar::isLowSurrogate(*p)) {
                ok = false;
                break;
            }
            cp = QChar::surrogateToUcs4(char16_t(cp), *p++);
        } else if (QChar::isLowSurrogate(cp)) {
            // Only U+DC80..U+DCFF come from decoding; a stray ASCII byte cannot occur.
            if (cp < 0xDC80 || cp > 0xDCFF) {
                ok = false;
                break;
            }
            *o++ = char(cp - 0xDC00);
            continue;
        }
        if (cp < 0x800) {
            *o++ = char(0xC0 | (cp >> 6));
            *o++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = char(0xE0 | (cp >> 12));
            *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            *o++ = char(0x80 | (cp & 0x3F));
        } else {
            // Two code units in, four bytes out: still within the room made.
            *o++ = char(0xF0 | (cp >> 18));
            *o++ = char(0x80 | ((cp >> 12) & 0x3F));
            *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            *o++ = char(0x80 | (cp & 0x3F));
        }
    }
    out.truncate(o - out.constData());
    return ok;
}

bool encodeName(QStringView text, QByteArray& out) {
    out.truncate(0);  // keeps the buffer for the next name
    return appendEncodedName(text, out);
}

}  // namespace nw
