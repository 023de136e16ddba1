/*
 * Turns an entry's name into a new one by one of twelve German-labelled rules and renames the
 * entries with it. The rules read and build strings only and work mostly on code points, so a
 * length or position counts characters, not UTF-16 units. applyNameModification finds the rule by
 * its label, walks the entries and renames each one at once through Walk, which gathers the result
 * and the success count. The planner calls the same rules to work out its steps beforehand, so a
 * change to a rule changes both the plan and the direct walk.
 */
#include "batch/modifications.h"

#include "batch/codepoints.h"
#include "batch/sequential.h"
#include "platform/winpath.h"

#include <algorithm>
#include <unordered_map>

namespace nw {

// The place of each label is the value of its Modification, because modificationByName casts the
// index. A label moved or put in between would silently select another rule, so this list and the
// enum must change together. The list is built once and handed out by reference.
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
    };
    return names;
}

// The label must match exactly, case included. An unknown text gives nullopt, which
// applyNameModification treats as nothing to do, not as an error.
std::optional<Modification> modificationByName(const QString& text) {
    const qsizetype index = modificationNames().indexOf(text);
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<Modification>(index);
}

namespace {

constexpr int kMaxRandomLength = 255;

// Dereferences without a check, so the caller must have seen that the value is there, as
// refusedParameter does first.
bool isBound(const std::optional<qint32>& value) {
    return *value >= 0 && *value <= kMaxRandomLength;
}

}  // namespace

// Names the field to blame when random lengths parse but make no usable range: 0 to 255 each,
// minimum not above maximum. Minimum 5 with maximum 3 passes both bounds and then blames First; 5
// with 300 blames Second. nullopt does not mean that the parameters are good: for another rule
// nothing is checked.
std::optional<ParameterField> refusedParameter(const ModificationSettings& settings) {
    if (modificationByName(settings.modification) != Modification::RandomNames) {
        return std::nullopt;
    }
    const std::optional<qint32> minimum = parseWholeNumber(settings.param1);
    const std::optional<qint32> maximum = parseWholeNumber(settings.param2);
    // Text that is no whole number is not refused here. The random walk parses both fields again
    // and stops with a message that quotes the text.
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

// Knows A-Z and the three German umlauts only. ß and accented letters such as É count as neither
// upper nor lower, so the case rules leave them alone.
bool isUpperLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || c == U'Ä' || c == U'Ö' || c == U'Ü';
}

bool isLowerLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || c == U'ä' || c == U'ö' || c == U'ü';
}

namespace {

// Small and capital a-z lie 32 apart. Anything else comes back unchanged, so this can be chained
// with umlautUpper in either order.
char32_t plainUpper(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - 32 : c;
}
char32_t plainLower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
}

// The umlauts lie 32 apart as well (ä is U+00E4, Ä is U+00C4). They are kept out of plainUpper
// because wordStartsUpper and shortenName treat them differently from a-z.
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

    std::u32string operator()(const std::u32string& text) {
        std::u32string result = text;
        for (char32_t& c : result) {
            c = upper(c);
        }
        return result;
    }

  private:
    char32_t upper(char32_t c) {
        // A surrogate standing alone is no character, so it is kept as it is and never goes
        // through the locale.
        if (isSurrogate(c)) {
            return c;
        }
        const auto known = cache_.find(c);
        if (known != cache_.end()) {
            return known->second;
        }
        // The locale works on strings, so each new character makes a trip through a string of
        // length one. Only a result of exactly one code point is taken, which keeps the
        // upper-cased text as long as the original.
        const std::u32string mapped =
            toCodePoints(locale_.toUpper(fromCodePoints(std::u32string(1, c))));
        const char32_t result = mapped.size() == 1 ? mapped[0] : c;
        cache_.emplace(c, result);
        return result;
    }

    // Held by reference: the locale must outlive this object, which lives for one
    // replaceAllIgnoringCase call.
    const LocaleFormats& locale_;
    // Spares the string trip for a character met again in the same name or expression. It starts
    // empty for each name.
    std::unordered_map<char32_t, char32_t> cache_;
};

// Scans left to right; text put in by a replacement is not searched again.
std::u32string replaceAllIgnoringCase(const std::u32string& name, const std::u32string& expr,
                                      const std::u32string& replacement,
                                      const LocaleFormats& locale) {
    // expr must not be empty: an empty one would be found at pos again and again and the loop
    // would never end. replaceWhenContained turns it away beforehand.
    LocaleUpper upper(locale);
    const std::u32string upperName = upper(name);
    const std::u32string upperExpr = upper(expr);
    std::u32string result;
    size_t pos = 0;
    while (true) {
        // The search runs in the upper-cased copy, the pieces are cut from the original. For
        // "aXbx" with "x" replaced by "yy", the hits at 1 and 3 copy "a" and "b" around the new
        // text and give "ayybyy".
        const size_t found = upperName.find(upperExpr, pos);
        if (found == std::u32string::npos) {
            result.append(name, pos);
            return result;
        }
        result.append(name, pos, found - pos);
        result += replacement;
        // Steps by the length of the original expression, which equals that of the upper-cased one
        // because LocaleUpper maps one character to one.
        pos = found + expr.size();
    }
}

// Two tests with different strictness: the expression must occur at least once in exactly the
// typed case, and only then are all its occurrences replaced whatever their case. With "foto", the
// name "Foto foto" has both replaced, while "Foto" alone gives nullopt and is left out of the
// walk.
std::optional<QString> replaceWhenContained(const QString& name, const QString& expr,
                                            const QString& replacement,
                                            const LocaleFormats& locale) {
    const std::u32string points = toCodePoints(name);
    const std::u32string exprPoints = toCodePoints(expr);
    if (exprPoints.empty() || points.find(exprPoints) == std::u32string::npos) {
        return std::nullopt;
    }
    return fromCodePoints(
        replaceAllIgnoringCase(points, exprPoints, toCodePoints(replacement), locale));
}

// The index of the last dot, or the length when there is none, so the stem is always what lies
// before it. "a.tar.gz" gives 5; ".profile" gives 0, which makes the whole name an extension.
size_t extensionStart(const std::u32string& name) {
    const size_t dot = name.rfind(U'.');
    return dot == std::u32string::npos ? name.size() : dot;
}

template <typename Map>
QString mapEach(const QString& name, Map map) {
    std::u32string points = toCodePoints(name);
    for (char32_t& c : points) {
        c = map(c);
    }
    return fromCodePoints(points);
}

// Raises the letter at the start and after a blank, "(" or "-". With restLower, "ÜBER (ölig)
// neu-bau" becomes "Über (ölig) Neu-Bau". A dot starts no word, so the extension is not raised.
QString wordStartsUpper(const QString& name, bool restLower) {
    std::u32string work = toCodePoints(name);
    if (restLower) {
        // Lowering must come before the loop that raises, or it would undo the word starts.
        for (char32_t& c : work) {
            c = umlautLower(plainLower(c));
        }
    }
    for (size_t i = 0; i < work.size(); ++i) {
        const char32_t before = i > 0 ? work[i - 1] : 0;
        if ((i == 0 || before == U' ') && (work[i] == U'ä' || work[i] == U'ö' || work[i] == U'ü')) {
            work[i] = umlautUpper(work[i]);
        }
        // Behind "(" or "-" a small umlaut stays small: only a-z are raised here.
        if (i > 0 && (before == U' ' || before == U'(' || before == U'-') &&
            isLowerLetter(work[i])) {
            work[i] = plainUpper(work[i]);
        }
    }
    // The loop raises a-z only behind a separator, so the very first letter is left to this step.
    // An empty name has no first letter to touch.
    if (!work.empty()) {
        work[0] = plainUpper(work[0]);
    }
    return fromCodePoints(work);
}

}  // namespace

// nullopt says that the name does not contain the expression. Callers then neither rename nor
// count the entry, which differs from a rename to the same name.
std::optional<QString> replaceExpression(const QString& name, const QString& oldExpr,
                                         const QString& newExpr, const LocaleFormats& locale) {
    return replaceWhenContained(name, oldExpr, newExpr, locale);
}

std::optional<QString> deleteExpression(const QString& name, const QString& expr,
                                        const LocaleFormats& locale) {
    return replaceWhenContained(name, expr, QString(), locale);
}

// A position outside the name is moved to its nearest end and is no error: in "abc.txt", -4
// inserts at the front and 99 at 7, behind the extension.
QString insertExpression(const QString& name, const QString& expr, qint32 position) {
    std::u32string points = toCodePoints(name);
    const qint64 length = static_cast<qint64>(points.size());
    const qint64 at = std::clamp<qint64>(position, 0, length);
    points.insert(static_cast<size_t>(at), toCodePoints(expr));
    return fromCodePoints(points);
}

// Cuts the stem only; the extension is kept whole with its A-Z lowered. "Urlaub.JPG" cut to 3
// gives "Url.jpg".
QString shortenName(const QString& name, qint32 length) {
    const std::u32string points = toCodePoints(name);
    const size_t stemLength = extensionStart(points);
    // Zero and negative lengths are sorted out before the cast, which would turn a negative one
    // into a huge size and keep the whole stem.
    const size_t keep = length <= 0 ? 0 : std::min(stemLength, static_cast<size_t>(length));
    std::u32string result = points.substr(0, keep);
    for (size_t i = stemLength; i < points.size(); ++i) {
        result.push_back(plainLower(points[i]));
    }
    return fromCodePoints(result);
}

// Strips everything up to code 32, so tabs and other control characters go too, while a no-break
// space stays. Only the ends of the full name are looked at: " a .txt " becomes "a .txt". A name
// of blanks alone comes out empty.
QString trimBlanks(const QString& name) {
    const std::u32string points = toCodePoints(name);
    size_t first = 0;
    size_t last = points.size();
    while (first < last && points[first] <= 32) {
        ++first;
    }
    while (last > first && points[last - 1] <= 32) {
        --last;
    }
    return fromCodePoints(points.substr(first, last - first));
}

// The second letter is always a small e, so "ÜBER" becomes "UeBER"; ß is kept. replaced receives
// the number of umlauts, not of names, and may be null.
QString spellOutUmlauts(const QString& name, int* replaced) {
    std::u32string result;
    int count = 0;
    for (char32_t c : toCodePoints(name)) {
        char32_t base = 0;
        switch (c) {
            case U'ä':
                base = U'a';
                break;
            case U'Ä':
                base = U'A';
                break;
            case U'ö':
                base = U'o';
                break;
            case U'Ö':
                base = U'O';
                break;
            case U'ü':
                base = U'u';
                break;
            case U'Ü':
                base = U'U';
                break;
            default:
                result.push_back(c);
                // Continues the outer loop, past the two pushes and the count that belong to
                // umlauts only.
                continue;
        }
        result.push_back(base);
        result.push_back(U'e');
        ++count;
    }
    if (replaced) {
        *replaced = count;
    }
    return fromCodePoints(result);
}

QString allUpperCase(const QString& name) {
    return mapEach(name, [](char32_t c) { return umlautUpper(plainUpper(c)); });
}

QString allLowerCase(const QString& name) {
    return mapEach(name, [](char32_t c) { return umlautLower(plainLower(c)); });
}

// Relies on the two letter tests covering exactly the ranges where capital and small lie 32 apart;
// a letter added there without that distance would turn into some other character.
QString invertCase(const QString& name) {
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

// The dot is part of the result, so it can be appended directly to a new stem. A name without a
// dot gives an empty string.
QString nameExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Drawn from by index, so each character must be a single UTF-16 unit; one beyond U+FFFF would be
// torn in half. Its order and length also decide which names a given seed leads to.
const QString& randomNameAlphabet() {
    static const QString alphabet = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890ß´üöäÜÖÄ+#-_.,;°=)(&%$§!");
    return alphabet;
}

// Needs 0 <= minLength <= maxLength, which refusedParameter has checked for both callers. The
// bound carries + 1 so that the maximum can be drawn: 3 and 5 give the bound 3 and lengths 3 to 5.
// The length is drawn before the characters, and changing that order changes the names a seed
// gives.
QString randomName(Random& random, int minLength, int maxLength, const QString& extensionOf) {
    const QString& alphabet = randomNameAlphabet();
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

namespace {

// The walk shared by every modification: rename in place, count, report.
class Walk {
  public:
    Walk(FileSystem& fs, BatchReporter& reporter) : fs_(fs), reporter_(reporter) {}

    // An unchanged name renames nothing; the file system still checks that
    // the entry is there.
    bool renameTo(const QString& entry, const QString& newName) {
        // Lets an entry keep a name that isValidEntryName would turn down: the check applies to
        // new names only. A refused new name never reaches the file system and counts as failed,
        // and the walk goes on.
        const bool unchanged = newName == namePart(entry);
        if ((unchanged || isValidEntryName(newName)) &&
            fs_.rename(entry, directoryPart(entry) + newName)) {
            ++result.renamed;
            return true;
        }
        ++result.failed;
        reporter_.renameFailed(entry);
        return false;
    }

    // Raises the success counter; a failed rename takes it back.
    void renameCounted(const QString& entry, const QString& newName) {
        ++counter;
        if (!renameTo(entry, newName)) {
            --counter;
        }
    }

    // What was counted before the stop stays in the result, so renames already done are still
    // reported.
    BatchResult stop(const QString& message) {
        result.stopped = true;
        result.message = message;
        return result;
    }

    BatchResult result;
    // What the count message shows. It is apart from result.renamed because its unit depends on
    // the rule: names for most of them, single umlauts for SpellOutUmlauts.
    qint32 counter = 0;

  private:
    FileSystem& fs_;
    BatchReporter& reporter_;
};

}  // namespace

BatchResult applyNameModification(FileSystem& fs, const QStringList& entries,
                                  const ModificationSettings& settings, Random& random,
                                  std::uint32_t randomSeed, const LocaleFormats& locale,
                                  BatchReporter& reporter) {
    const std::optional<Modification> modification = modificationByName(settings.modification);
    if (!modification) {
        return {};
    }
    const QString& p1 = settings.param1;
    const QString& p2 = settings.param2;
    const int count = static_cast<int>(entries.size());
    Walk walk(fs, reporter);

    switch (*modification) {
        case Modification::ReplaceExpression:
            reporter.setProgressMaximum(count - 1);
            // Last to first: an entry inside a selected directory is renamed
            // before the directory changes its path.
            for (int i = count - 1; i >= 0; --i) {
                // Counts up although i counts down: with three entries, i = 2 reports 0 and i = 0
                // reports 2.
                reporter.setProgressPosition(count - 1 - i);
                // Unlike the other rules, an empty parameter here does not end the walk early: the
                // progress runs through and nothing is renamed.
                if (p1.isEmpty() || p2.isEmpty()) {
                    continue;
                }
                const QString& entry = entries[i];
                const std::optional<QString> newName =
                    replaceExpression(namePart(entry), p1, p2, locale);
                if (newName) {
                    walk.renameCounted(entry, *newName);
                    reporter.setCountText(
                        QStringLiteral("Ausdruck %1 mal ersetzt.").arg(walk.counter));
                }
            }
            return walk.result;

        case Modification::DeleteExpression:
            if (p1.isEmpty()) {
                return walk.result;
            }
            reporter.setProgressMaximum(count - 1);
            for (int i = 0; i < count; ++i) {
                reporter.setProgressPosition(i);
                const QString& entry = entries[i];
                const std::optional<QString> newName =
                    deleteExpression(namePart(entry), p1, locale);
                if (newName) {
                    walk.renameCounted(entry, *newName);
                    reporter.setCountText(
                        QStringLiteral("Ausdruck %1 mal gelöscht.").arg(walk.counter));
                }
            }
            return walk.result;

        case Modification::InsertExpression:
            if (p1.isEmpty() || p2.isEmpty()) {
                return walk.result;
            }
            reporter.setProgressMaximum(count - 1);
            for (int i = 0; i < count; ++i) {
                reporter.setProgressPosition(i);
                // Parsed inside the loop, so a bad number is reported only when there is an entry
                // to work on. The text does not change meanwhile, so a failure shows at the first
                // entry, before any rename.
                const std::optional<qint32> position = parseWholeNumber(p2);
                if (!position) {
                    return walk.stop(invalidIntegerMessage(p2));
                }
                walk.renameTo(entries[i], insertExpression(namePart(entries[i]), p1, *position));
            }
            return walk.result;

        case Modification::ShortenNames:
            if (p1.isEmpty()) {
                return walk.result;
            }
            reporter.setProgressMaximum(count - 1);
            for (int i = 0; i < count; ++i) {
                reporter.setProgressPosition(i);
                const std::optional<qint32> length = parseWholeNumber(p1);
                if (!length) {
                    return walk.stop(invalidIntegerMessage(p1));
                }
                // Counts names already short enough as well, since renaming an entry to its own
                // name is a success.
                walk.renameCounted(entries[i], shortenName(namePart(entries[i]), *length));
                // The length exactly as typed, directly followed by "Zeichen".
                reporter.setCountText(QStringLiteral("Ausdruck ") + QString::number(walk.counter) +
                                      QStringLiteral(" mal auf ") + p1 +
                                      QStringLiteral("Zeichen gekürzt."));
            }
            return walk.result;

        case Modification::AllUpperCase:
        case Modification::AllLowerCase:
        case Modification::InvertCase:
        case Modification::WordStartsUpperRestLower:
        case Modification::WordStartsUpperRestKept:
        case Modification::TrimBlanks: {
            // These six rules take nothing but the name, so one loop serves them all. They show no
            // count text.
            QString (*transform)(const QString&) = nullptr;
            switch (*modification) {
                case Modification::AllUpperCase:
                    transform = allUpperCase;
                    break;
                case Modification::AllLowerCase:
                    transform = allLowerCase;
                    break;
                case Modification::InvertCase:
                    transform = invertCase;
                    break;
                case Modification::WordStartsUpperRestLower:
                    transform = wordStartsUpperRestLower;
                    break;
                case Modification::WordStartsUpperRestKept:
                    transform = wordStartsUpperRestKept;
                    break;
                // Stands for TrimBlanks, the only one of the six outer labels not named above.
                default:
                    transform = trimBlanks;
                    break;
            }
            reporter.setProgressMaximum(count - 1);
            for (int i = 0; i < count; ++i) {
                reporter.setProgressPosition(i);
                walk.renameTo(entries[i], transform(namePart(entries[i])));
            }
            return walk.result;
        }

        case Modification::SpellOutUmlauts:
            reporter.setProgressMaximum(count - 1);
            for (int i = 0; i < count; ++i) {
                reporter.setProgressPosition(i);
                int replaced = 0;
                const QString newName = spellOutUmlauts(namePart(entries[i]), &replaced);
                // The message promises umlauts replaced, so only names that
                // took their new form count, and a failure takes nothing back.
                if (walk.renameTo(entries[i], newName)) {
                    walk.counter += replaced;
                }
                reporter.setCountText(QStringLiteral("%1 Umlaute ersetzt.").arg(walk.counter));
            }
            return walk.result;

        case Modification::RandomNames: {
            // Comes before the seeding and the progress, so a refused range leaves the generator
            // and the gauge untouched.
            if (refusedParameter(settings)) {
                return walk.stop(QStringLiteral("Bitte Parameter angeben !!!"));
            }
            // Seeded once for the whole walk. Seeding inside the loop would start each entry on
            // the same draws and hand out the same stem again and again.
            random.setSeed(randomSeed);
            reporter.setProgressMaximum(count - 1);
            for (int i = 0; i < count; ++i) {
                reporter.setProgressPosition(i);
                // The maximum is read first, so it is the one named when both are wrong.
                const std::optional<qint32> maximum = parseWholeNumber(p2);
                if (!maximum) {
                    return walk.stop(invalidIntegerMessage(p2));
                }
                // From here on both numbers are known to parse, and refusedParameter has already
                // checked their range and order, as randomName needs.
                const std::optional<qint32> minimum = parseWholeNumber(p1);
                if (!minimum) {
                    return walk.stop(invalidIntegerMessage(p1));
                }
                const QString name = namePart(entries[i]);
                walk.renameCounted(entries[i], randomName(random, *minimum, *maximum, name));
            }
            // Set once after the walk, not after each attempt, so a walk stopped by a bad number
            // shows no count.
            reporter.setCountText(
                QStringLiteral("%1 neue, zufällige Namen vergeben.").arg(walk.counter));
            return walk.result;
        }
    }
    // Each case above returns by itself; only a value without a case, such as one added to the
    // label list alone, would get here, with nothing renamed.
    return walk.result;
}

}  // namespace nw
