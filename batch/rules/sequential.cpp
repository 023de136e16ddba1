#include "batch/rules/sequential.h"

#include "batch/rules/codepoints.h"
#include "platform/winpath.h"

#include <limits>
#include <vector>

namespace nw {

std::optional<qint32> parseWholeNumber(const QString& text) {
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    if (pos == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        if (value > qint64(1) << 31) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

QString invalidIntegerMessage(const QString& text) {
    return QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(text);
}

QString ownExtension(const QString& entryPath) {
    const qsizetype dot = entryPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return {};
    }
    for (qsizetype i = dot + 1; i < entryPath.size(); ++i) {
        if (entryPath[i] == QLatin1Char('\\') || entryPath[i] == QLatin1Char(':')) {
            return {};
        }
    }
    QString ext = entryPath.mid(dot);
    // Only A to Z: other letters keep their case, as the rule promises.
    for (QChar& c : ext) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + 32);
        }
    }
    return ext;
}

QString newExtension(const QString& entryPath, const QString& extensionField) {
    if (extensionField.isEmpty()) {
        return ownExtension(entryPath);
    }
    return QLatin1Char('.') + extensionField;
}

QString numericCounter(qint32 n, qsizetype index, qsizetype minWidth) {
    QString text = QString::number(static_cast<qint64>(n) + static_cast<qint64>(index));
    if (text.size() < minWidth) {
        text.prepend(QString(minWidth - text.size(), QLatin1Char('0')));
    }
    return text;
}

namespace {

char32_t nextCode(char32_t c) {
    return c < 0x10FFFF ? c + 1 : c;
}

// Short examples never step onto a control character (DEL and C1 controls).
char32_t nextCodeNoControl(char32_t c) {
    char32_t next = nextCode(c);
    if (next >= 0x7F && next <= 0x9F) {
        next = 0xA0;
    }
    return next;
}

}  // namespace

// The counter lives in the last three characters c3 c2 c1. c1 steps to the
// next character code; only a lower-case z wraps to a and carries into c2,
// and from c2 into c3, which never carries further (z becomes {).
//
// Examples of one or two characters lack c3 (and c2): a lacking position
// appears as the letter a when a carry first reaches it, so "a" runs to "z",
// then "aa"; "zz" is followed by "aaa". Their positions skip control
// characters, so the example never holds one.
void advanceAlphabeticCounter(QString& example) {
    std::u32string cps = toCodePoints(example);
    if (cps.empty()) {
        return;
    }
    const bool shortExample = cps.size() < 3;
    auto step = [shortExample](char32_t c) {
        return shortExample ? nextCodeNoControl(c) : nextCode(c);
    };
    const size_t n = cps.size();
    char32_t& c1 = cps[n - 1];
    const bool carry1 = c1 == U'z';
    c1 = carry1 ? U'a' : step(c1);
    if (carry1) {
        if (n < 2) {
            cps.insert(cps.begin(), U'a');
        } else {
            char32_t& c2 = cps[n - 2];
            const bool carry2 = c2 == U'z';
            c2 = carry2 ? U'a' : step(c2);
            if (carry2) {
                if (n < 3) {
                    cps.insert(cps.begin(), U'a');
                } else {
                    cps[n - 3] = step(cps[n - 3]);
                }
            }
        }
    }
    example = fromCodePoints(cps);
}

QString sequentialNewPath(const QString& entryPath, const QString& addition, const QString& counter,
                          const QString& extensionField) {
    // Built in one buffer: this runs once per entry of batches of any size.
    const QStringView dir = directoryPartView(entryPath);
    const QString extension = newExtension(entryPath, extensionField);
    QString path;
    path.reserve(dir.size() + addition.size() + counter.size() + extension.size());
    path.append(dir).append(addition).append(counter).append(extension);
    return path;
}

QString sequentialNewName(const QString& entryPath, const QString& addition, const QString& counter,
                          const QString& extensionField, StringPool* pool) {
    const QString extension = newExtension(entryPath, extensionField);
    if (pool != nullptr)
        return pool->make({addition, counter, extension});
    QString name;
    name.reserve(addition.size() + counter.size() + extension.size());
    name.append(addition).append(counter).append(extension);
    return name;
}

std::optional<QString> firstSequentialName(const QString& entryPath, bool alphabetic,
                                           const NamingSettings& settings) {
    if (alphabetic) {
        if (settings.example.isEmpty()) {
            return std::nullopt;
        }
        return sequentialNewPath(entryPath, settings.addition, settings.example,
                                 settings.extension);
    }
    const std::optional<qint32> n = parseWholeNumber(settings.example);
    if (!n) {
        return std::nullopt;
    }
    return sequentialNewPath(entryPath, settings.addition,
                             numericCounter(*n, 0, settings.example.size()), settings.extension);
}

}  // namespace nw
