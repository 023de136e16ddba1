#pragma once
// Names on disk are byte strings; inside the program they are Unicode text.
// Valid UTF-8 decodes normally. Every byte that is not part of a valid UTF-8
// sequence decodes to U+DC80 + (byte - 0x80) or U+DC00 + byte (a lone low
// surrogate, which valid UTF-8 can never produce), and encodes back to that
// same byte, so names survive every operation byte for byte.
#include <QByteArray>
#include <QString>

namespace nw {

QString decodeName(const QByteArray& bytes);
QString decodeName(const char* bytes, qsizetype length);
// The same, appended to out.
void appendDecodedName(QString& out, const char* bytes, qsizetype length);
// The same, written to out, which has room for length code units (UTF-16
// never needs more code units than UTF-8 has bytes). Returns how many it wrote.
qsizetype decodeNameInto(char16_t* out, const char* bytes, qsizetype length);

// Returns false when the text holds a code unit no name on disk can carry
// (a lone surrogate that is not an escaped byte, or a NUL).
bool encodeName(QStringView text, QByteArray& out);
// The same, appended to out. On false, out holds what came before the
// offending code unit.
bool appendEncodedName(QStringView text, QByteArray& out);

// The name as the user reads it: every stray byte shown as its Windows-1252
// character (so a Latin-1 "\xDCbersicht" reads "Übersicht"), the five bytes
// Windows-1252 leaves undefined as U+FFFD. Only for showing; paths keep the
// decoded name.
QString displayName(const QString& name);

// True for the code units that stand for a stray byte.
inline bool isEscapedByte(char16_t u) {
    return u >= 0xDC00 && u <= 0xDCFF;
}

}  // namespace nw
