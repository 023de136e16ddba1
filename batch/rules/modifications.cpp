/*
 * Holds the edits on a single name and the checks on their settings. Edits that count or cut
 * characters go through code points and back, while pure case mappings use mapEach and the umlaut
 * rule reads code units directly. Replacing and deleting share one search, and the two word-start
 * rules share one loop. Apart from the draws randomName takes from its generator, the edits keep
 * no state from one name to the next.
 */
#include "batch/rules/modifications.h"

#include "batch/rules/codepoints.h"
#include "batch/rules/sequential.h"

#include <algorithm>
#include <unordered_map>

namespace nw {

// A text's position here is the value of its Modification enumerator, since modificationByName
// casts the index. An entry added or moved in one list must be added or moved in the other as
// well: "zufällige Dateinamen vergeben" stands at index 11, and so does RandomNames.
const QStringList& modificationNames() {
    static const QStringList names = {
        QStringLiteral("Ausdruck ersetzen"),
        QStringLiteral("Ausdruck löschen"),
        QStringLiteral("Ausdruck einfügen"),
        QStringLiteral("Dateinamen kürzen"),
        QStringLiteral("Alles groß schreiben"),
        QStringLiteral("Alles klein schreiben"),
        QStringLiteral("Groß- / Kleinschreibung umkehren"),
        QStringLiteral("Wortanfänge groß, Rest klein"),
        QStringLiteral("Wortanfänge groß, Rest egal"),
        QStringLiteral("Leerzeichen am Anf./Ende entfernen"),
        QStringLiteral("Umlaute durch ue, oe, ae ersetzen"),
        QStringLiteral("zufällige Dateinamen vergeben"),
        QStringLiteral("Aufnahmedatum einfügen"),
        QStringLiteral("Regulären Ausdruck ersetzen"),
        QStringLiteral("Zähler einfügen"),
    };
    return names;
}

std::optional<Modification> modificationByName(const QString& text) {
    const qsizetype index = modificationNames().indexOf(text);
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<Modification>(index);
}

namespace {

constexpr int kMaxRandomLength = 255;

// The value must be present: an empty optional is dereferenced here, so refusedParameter tests
// both bounds first.
bool isBound(const std::optional<qint32>& value) {
    return *value >= 0 && *value <= kMaxRandomLength;
}

}  // namespace

// The range checks run before the comparison, so the field at fault gets the focus: 5 and 300 name
// the second field, 300 and 5 the first. Only when both are in range does 10 and 5 name the first
// for being above the maximum. A pair that passes also meets what randomName needs of its bounds.
std::optional<ParameterField> refusedParameter(const ModificationSettings& settings) {
    if (modificationByName(settings.modification) != Modification::RandomNames) {
        return std::nullopt;
    }
    const std::optional<qint32> minimum = parseWholeNumber(settings.param1);
    const std::optional<qint32> maximum = parseWholeNumber(settings.param2);
    if (!minimum || !maximum) {
        return std::nullopt;
    }
    if (!isBound(minimum)) {
        return ParameterField::First;
    }
    if (!isBound(maximum)) {
        return ParameterField::Second;
    }
    if (*minimum > *maximum) {
        return ParameterField::First;
    }
    return std::nullopt;
}

bool isUpperLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || c == U'Ä' || c == U'Ö' || c == U'Ü';
}

bool isLowerLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || c == U'ä' || c == U'ö' || c == U'ü';
}

namespace {

// Small and capital letters lie 32 apart in ASCII (a is 97, A is 65). Umlauts are kept out because
// the word-start and extension rules treat them differently from a-z.
char32_t plainUpper(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - 32 : c;
}
char32_t plainLower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
}

// The same distance of 32 holds for these three: ä is U+00E4, Ä is U+00C4.
char32_t umlautUpper(char32_t c) {
    return c == U'ä' || c == U'ö' || c == U'ü' ? c - 32 : c;
}
char32_t umlautLower(char32_t c) {
    return c == U'Ä' || c == U'Ö' || c == U'Ü' ? c + 32 : c;
}

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Upper case in the user's locale, one character at a time so that positions
// in the upper-cased text are positions in the original. A character whose
// upper case is more than one character (ß) stays as it is.
class LocaleUpper {
  public:
    explicit LocaleUpper(const LocaleFormats& locale) : locale_(locale) {}

    // The result has as many elements as the text, which replaceAllIgnoringCase relies on to use
    // an index found in one as an index into the other.
    std::u32string operator()(const std::u32string& text) {
        std::u32string result = text;
        for (char32_t& c : result) {
            c = upper(c);
        }
        return result;
    }

  private:
    char32_t upper(char32_t c) {
        // After toCodePoints a surrogate is an unpaired one, so it is passed through and the
        // locale is not asked about it.
        if (isSurrogate(c)) {
            return c;
        }
        const auto known = cache_.find(c);
        if (known != cache_.end()) {
            return known->second;
        }
        const std::u32string mapped =
            toCodePoints(locale_.toUpper(fromCodePoints(std::u32string(1, c))));
        // Anything but exactly one character back keeps c, since a longer or empty result would
        // shift every later position. The outcome is cached either way.
        const char32_t result = mapped.size() == 1 ? mapped[0] : c;
        cache_.emplace(c, result);
        return result;
    }

    const LocaleFormats& locale_;
    std::unordered_map<char32_t, char32_t> cache_;
};

// Scans left to right; text put in by a replacement is not searched again.
std::u32string replaceAllIgnoringCase(const std::u32string& name, const std::u32string& expr,
                                      const std::u32string& replacement,
                                      const LocaleFormats& locale) {
    // One object serves both name and expression, so they are folded alike and share the cache.
    // expr must not be empty: find would then succeed at pos without moving it, and the loop would
    // not end.
    LocaleUpper upper(locale);
    const std::u32string upperName = upper(name);
    const std::u32string upperExpr = upper(expr);
    std::u32string result;
    size_t pos = 0;
    while (true) {
        const size_t found = upperName.find(upperExpr, pos);
        if (found == std::u32string::npos) {
            result.append(name, pos);
            return result;
        }
        // Unmatched text is taken from name, not upperName, so it keeps its own letter case.
        result.append(name, pos, found - pos);
        result += replacement;
        pos = found + expr.size();
    }
}

std::optional<QString> replaceWhenContained(const QString& name, const QString& expr,
                                            const QString& replacement,
                                            const LocaleFormats& locale) {
    const std::u32string points = toCodePoints(name);
    const std::u32string exprPoints = toCodePoints(expr);
    // The exact search only decides whether the name is touched at all; the replacement then
    // ignores case. With "foto" replaced by "X", "Foto foto" becomes "X X", while "FOTO" alone
    // gives nullopt.
    if (exprPoints.empty() || points.find(exprPoints) == std::u32string::npos) {
        return std::nullopt;
    }
    return fromCodePoints(
        replaceAllIgnoringCase(points, exprPoints, toCodePoints(replacement), locale));
}

// A leading full stop counts here, so ".bashrc" has an empty stem, unlike in splitName.
size_t extensionStart(const std::u32string& name) {
    const size_t dot = name.rfind(U'.');
    return dot == std::u32string::npos ? name.size() : dot;
}

// map applied to each code point (a pair of surrogates is one, a lone
// surrogate stands for itself), written straight into the result: this runs
// once per entry of a batch.
template <typename Map>
QString mapEach(const QString& name, Map map) {
    // A code point fills at most two units, so twice the length holds whatever map returns. The
    // surplus is cut off at the end.
    QString result(name.size() * 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
    const char16_t* end = p + name.size();
    while (p < end) {
        char32_t c = *p++;
        // p < end guards the look at the next unit when the name ends in a high surrogate.
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        }
        const char32_t m = map(c);
        if (m > 0xFFFF) {
            *out++ = QChar::highSurrogate(m);
            *out++ = QChar::lowSurrogate(m);
        } else {
            *out++ = char16_t(m);
        }
    }
    result.truncate(out - reinterpret_cast<const char16_t*>(result.constData()));
    return result;
}

// Lowering comes first, because the loop would otherwise have its capitals undone. With restLower,
// "URLAUB am-see (ost)" becomes "Urlaub Am-See (Ost)"; without it, "URLAUB" keeps its capitals.
QString wordStartsUpper(const QString& name, bool restLower) {
    std::u32string work = toCodePoints(name);
    if (restLower) {
        for (char32_t& c : work) {
            c = umlautLower(plainLower(c));
        }
    }
    for (size_t i = 0; i < work.size(); ++i) {
        const char32_t before = i > 0 ? work[i - 1] : 0;
        // Umlauts are raised at the start and behind a blank only. The looks back at work[i - 1]
        // are not disturbed by letters raised earlier, as they compare with blank, "(" and "-"
        // alone.
        if ((i == 0 || before == U' ') && (work[i] == U'ä' || work[i] == U'ö' || work[i] == U'ü')) {
            work[i] = umlautUpper(work[i]);
        }
        // Behind "(" or "-" a small umlaut stays small: only a-z are raised here.
        if (i > 0 && (before == U' ' || before == U'(' || before == U'-') &&
            isLowerLetter(work[i])) {
            work[i] = plainUpper(work[i]);
        }
    }
    // The loop raises a-z only from the second character on, so the first is done here; an umlaut
    // there has been raised already.
    if (!work.empty()) {
        work[0] = plainUpper(work[0]);
    }
    return fromCodePoints(work);
}

}  // namespace

std::optional<QString> replaceExpression(const QString& name, const QString& oldExpr,
                                         const QString& newExpr, const LocaleFormats& locale) {
    return replaceWhenContained(name, oldExpr, newExpr, locale);
}

std::optional<QString> deleteExpression(const QString& name, const QString& expr,
                                        const LocaleFormats& locale) {
    return replaceWhenContained(name, expr, QString(), locale);
}

QString insertExpression(const QString& name, const QString& expr, qint32 position) {
    std::u32string points = toCodePoints(name);
    const qint64 length = static_cast<qint64>(points.size());
    // Clamping keeps the insert within the text: for "abc", position 10 appends and -1 puts expr
    // in front.
    const qint64 at = std::clamp<qint64>(position, 0, length);
    points.insert(static_cast<size_t>(at), toCodePoints(expr));
    return fromCodePoints(points);
}

QString shortenName(const QString& name, qint32 length) {
    const std::u32string points = toCodePoints(name);
    const size_t stemLength = extensionStart(points);
    // Zero and negative lengths are caught before the cast, which would turn -1 into a huge count
    // and keep the whole stem. "Urlaub.JPG" with length 3 becomes "Url.jpg"; with 0 only ".jpg" is
    // left.
    const size_t keep = length <= 0 ? 0 : std::min(stemLength, static_cast<size_t>(length));
    std::u32string result = points.substr(0, keep);
    for (size_t i = stemLength; i < points.size(); ++i) {
        result.push_back(plainLower(points[i]));
    }
    return fromCodePoints(result);
}

QString trimBlanks(const QString& name) {
    const std::u32string points = toCodePoints(name);
    size_t first = 0;
    size_t last = points.size();
    while (first < last && points[first] <= 32) {
        ++first;
    }
    // The test against first stops a name made only of blanks: both ends meet and the result is
    // empty.
    while (last > first && points[last - 1] <= 32) {
        --last;
    }
    return fromCodePoints(points.substr(first, last - first));
}

// Each unit yields at most two, hence the doubled buffer. "Müller" becomes "Mueller" with a count
// of 1.
QString spellOutUmlauts(const QString& name, int* replaced) {
    // The umlauts are single code units, and no half of a surrogate pair is
    // one, so the name is read a code unit at a time.
    QString result(name.size() * 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    int count = 0;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        char16_t base = 0;
        switch (c) {
            case u'ä':
                base = u'a';
                break;
            case u'Ä':
                base = u'A';
                break;
            case u'ö':
                base = u'o';
                break;
            case u'Ö':
                base = u'O';
                break;
            case u'ü':
                base = u'u';
                break;
            case u'Ü':
                base = u'U';
                break;
            default:
                *out++ = c;
                // This continues the for loop, so an ordinary character skips the added "e" and
                // the count.
                continue;
        }
        *out++ = base;
        *out++ = u'e';
        ++count;
    }
    if (replaced) {
        *replaced = count;
    }
    result.truncate(out - reinterpret_cast<const char16_t*>(result.constData()));
    return result;
}

QString allUpperCase(const QString& name) {
    return mapEach(name, [](char32_t c) { return umlautUpper(plainUpper(c)); });
}

QString allLowerCase(const QString& name) {
    return mapEach(name, [](char32_t c) { return umlautLower(plainLower(c)); });
}

QString invertCase(const QString& name) {
    // The return type is spelled out because c + 32 is promoted to another integer type than c,
    // and a lambda cannot deduce its result from two different types.
    return mapEach(name, [](char32_t c) -> char32_t {
        if (isUpperLetter(c)) {
            return c + 32;
        }
        if (isLowerLetter(c)) {
            return c - 32;
        }
        return c;
    });
}

QString wordStartsUpperRestLower(const QString& name) {
    return wordStartsUpper(name, true);
}

QString wordStartsUpperRestKept(const QString& name) {
    return wordStartsUpper(name, false);
}

// Nothing is held back for hidden names: ".bashrc" is returned whole, so its random name ends in
// ".bashrc".
QString nameExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Each character here is a single UTF-16 unit, so randomName can pick by index without halving
// one. Order and size decide which character a draw stands for.
const QString& randomNameAlphabet() {
    static const QString alphabet = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890ß´üöäÜÖÄ+#-_.,;°=)(&%$§!");
    return alphabet;
}

QString randomName(Random& random, int minLength, int maxLength, const QString& extensionOf) {
    const QString& alphabet = randomNameAlphabet();
    // minLength must not exceed maxLength, or the difference wraps in the unsigned cast. Bounds 3
    // and 5 draw among three values, giving lengths 3 to 5; equal bounds still use up a draw.
    const int length =
        minLength +
        static_cast<int>(random.draw(static_cast<std::uint32_t>(maxLength - minLength + 1)));
    QString name;
    name.reserve(length);
    for (int i = 0; i < length; ++i) {
        name += alphabet[random.draw(static_cast<std::uint32_t>(alphabet.size()))];
    }
    return name + nameExtension(extensionOf);
}

}  // namespace nw
