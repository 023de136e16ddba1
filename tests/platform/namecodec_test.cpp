/*
 * Checks the mapping between host file names, which are arbitrary bytes, and QString. decodeName
 * turns valid UTF-8 into characters and each stray byte into one lone low surrogate; encodeName
 * reverses this exactly and returns false for text that no name could have produced. displayName
 * is a separate, one-way step that makes stray bytes readable. Fixed tables cover the edges, and
 * seeded random input covers the round trip in repeatable form.
 */
#include "platform/namecodec.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

QString units(std::initializer_list<char16_t> list) {
    QString s;
    for (char16_t u : list)
        s.append(QChar(u));
    return s;
}

struct DecodeCase {
    const char* what;
    QByteArray bytes;
    QString text;
};

// A stray byte b becomes the unit 0xDC00 + b, so E9 gives DCE9. A malformed sequence is escaped
// byte by byte: C0 AF, an overlong slash, becomes DCC0 DCAF and never a real slash. Decoding
// resumes after a stray byte, so FF C3 A4 gives DCFF and then U+00E4.
TEST(NameCodec, DecodesValidUtf8AndEscapesEveryStrayByte) {
    const DecodeCase cases[] = {
        {"ascii", "abc.txt", u"abc.txt"_s},
        {"two-byte", "\xC3\xA4", units({0x00E4})},
        {"three-byte", "\xE2\x82\xAC", units({0x20AC})},
        {"four-byte", "\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
        {"largest code point", "\xF4\x8F\xBF\xBF", units({0xDBFF, 0xDFFF})},
        {"latin-1 byte", "caf\xE9", units({'c', 'a', 'f', 0xDCE9})},
        {"lone continuation", "\x80", units({0xDC80})},
        {"ff", "\xFF", units({0xDCFF})},
        {"overlong two-byte", "\xC0\xAF", units({0xDCC0, 0xDCAF})},
        {"overlong C1", "\xC1\xBF", units({0xDCC1, 0xDCBF})},
        {"overlong three-byte", "\xE0\x80\xAF", units({0xDCE0, 0xDC80, 0xDCAF})},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", units({0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF})},
        {"encoded surrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        {"above U+10FFFF", "\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"five-byte form", "\xF8\x88\x80\x80\x80", units({0xDCF8, 0xDC88, 0xDC80, 0xDC80, 0xDC80})},
        {"truncated at end", "a\xE2\x82", units({'a', 0xDCE2, 0xDC82})},
        {"truncated before ascii",
         "\xC3"
         "A",
         units({0xDCC3, 'A'})},
        {"valid after stray", "\xFF\xC3\xA4", units({0xDCFF, 0x00E4})},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeName(c.bytes), c.text);
        QByteArray back;
        // Escapes must turn back into the same bytes, or a listed file could not be opened under
        // its decoded name.
        ASSERT_TRUE(encodeName(c.text, back));
        EXPECT_EQ(back, c.bytes);
    }
}

// Escapes run from DC80 to DCFF only. DC41 would stand for the letter A and give one name two
// spellings, so it is refused, as are surrogates without a partner and NUL, which ends a host
// name.
TEST(NameCodec, RefusesTextNoNameCanCarry) {
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"NUL", units({'a', 0, 'b'})},
        {"lone high surrogate at end", units({'a', 0xD800})},
        {"high surrogate before a letter", units({0xD83D, 'a'})},
        {"escape of an ASCII byte", units({0xDC41})},
        {"low surrogate above the escapes", units({0xDD00})},
        {"last low surrogate", units({0xDFFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray out;
        EXPECT_FALSE(encodeName(c.text, out));
    }
}

TEST(NameCodec, AgreesWithQtOnValidUtf8) {
    std::mt19937 gen(1234);
    std::uniform_int_distribution<char32_t> plane(0, 3);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = 1 + int(gen() % 12);
        for (int i = 0; i < length; ++i) {
            // Mix ASCII, two-, three- and four-byte characters; avoid NUL and surrogates.
            const char32_t limits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
            // The remainder is 0 to limit - 1, so adding 1 gives 1 to limit: NUL cannot occur and
            // the limit itself can. The limit is only an upper bound, so a large one may still
            // yield a shorter character.
            char32_t cp = 1 + gen() % limits[plane(gen)];
            // Surrogates are no characters of their own; they are replaced by the first code point
            // after their range.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xE000;
            text.append(QString::fromUcs4(&cp, 1));
        }
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(decodeName(utf8), text);
        QByteArray back;
        ASSERT_TRUE(encodeName(text, back));
        EXPECT_EQ(back, utf8);
    }
}

TEST(NameCodec, AnyByteStringSurvivesTheRoundTrip) {
    std::mt19937 gen(20240611);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int length = 1 + int(gen() % 16);
        for (int i = 0; i < length; ++i) {
            // Favour bytes that start or continue multi-byte sequences.
            const unsigned r = gen();
            // One byte in four is 0x20 to 0x7F, the rest 0x80 to 0xFF, so NUL does not occur. The
            // value uses bits above the two that make the choice, which keeps one from fixing the
            // other.
            unsigned char b = (r & 3) == 0 ? (unsigned char)(0x20 + (r >> 8) % 0x60)
                                           : (unsigned char)(0x80 + (r >> 8) % 0x80);
            bytes.append(char(b));
        }
        const QString text = decodeName(bytes);
        QByteArray back;
        // The bytes are printed as hex because they are mostly not readable text.
        ASSERT_TRUE(encodeName(text, back)) << bytes.toHex().constData();
        ASSERT_EQ(back, bytes) << bytes.toHex().constData();
    }
}

// Stray bytes read as Windows-1252: a Latin-1 name reads as it was meant.
TEST(NameCodec, DisplaysStrayBytesAsWindows1252) {
    // Some literals are split after a hex escape: \xDC followed directly by "be" would take those
    // letters as further hex digits.
    const struct {
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"\xDC"
         "bersicht M\xE4rz.txt",
         u"Übersicht März.txt"_s},
        {"Stra\xDF"
         "e \x80 \x84zitat\x93 \x9F",
         u"Straße € „zitat“ Ÿ"_s},
        {"\x81\x8D\x8F\x90\x9D", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s},  // undefined there
        {"\xA0\xFF", u"\u00A0\u00FF"_s},
        {"gr\xC3\xBC\xDF", u"grü\u00DF"_s},  // valid UTF-8 beside a stray byte
        {"plain", u"plain"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString name = decodeName(c.bytes);
        EXPECT_EQ(displayName(name), c.shown);
        QByteArray back;
        // The round trip starts from the decoded name, not the shown text, since several bytes
        // share U+FFFD on display and could not be told apart again.
        ASSERT_TRUE(encodeName(name, back));
        EXPECT_EQ(back, c.bytes);  // the name itself is untouched
    }
}

}  // namespace
}  // namespace nw
