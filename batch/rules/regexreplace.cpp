/*
 * Replaces pattern matches in a name with a replacement that is parsed beforehand. The constructor
 * compiles the pattern and splits the replacement into literal and group pieces, which apply only
 * reads, once per match. The error check compiles the pattern separately but with the same
 * options, so both accept the same patterns.
 */
#include "batch/rules/regexreplace.h"

#include "batch/rules/codepoints.h"

#include <algorithm>

namespace nw {

namespace {

constexpr QRegularExpression::PatternOptions kOptions =
    QRegularExpression::UseUnicodePropertiesOption;

}  // namespace

std::optional<QString> regexPatternError(const QString& pattern) {
    const QRegularExpression regex(pattern, kOptions);
    if (regex.isValid()) {
        return std::nullopt;
    }
    // Qt gives the offset in UTF-16 units; the user counts characters.
    const qsizetype offset = std::clamp<qsizetype>(regex.patternErrorOffset(), 0, pattern.size());
    const qsizetype characters = static_cast<qsizetype>(toCodePoints(pattern.first(offset)).size());
    return QStringLiteral("Ungültiger regulärer Ausdruck: ") + regex.errorString() +
           QStringLiteral(" (Stelle %1)").arg(characters + 1);
}

RegexReplacement::RegexReplacement(const QString& pattern, const QString& replacement)
    : regex_(pattern, kOptions) {
    regex_.optimize();
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty()) {
            pieces_.push_back({literal, -1});
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        const QChar next = i + 1 < replacement.size() ? replacement[i + 1] : QChar();
        // Tested before the group case, so "$$1" gives the literal "$1". Only one digit is read:
        // "a$12" becomes "a", group 1, "2".
        if (c == QLatin1Char('$') && next == QLatin1Char('$')) {
            literal += QLatin1Char('$');
            ++i;
        } else if ((c == QLatin1Char('$') || c == QLatin1Char('\\')) && next >= QLatin1Char('0') &&
                   next <= QLatin1Char('9')) {
            flush();
            pieces_.push_back({QString(), next.unicode() - u'0'});
            ++i;
        } else {
            // Any other $ or \ stands for itself.
            literal += c;
        }
    }
    flush();
}

std::optional<QString> RegexReplacement::apply(const QString& name) const {
    QRegularExpressionMatchIterator matches = regex_.globalMatch(name);
    // An invalid pattern ends here too, as Qt finds no matches for it.
    if (!matches.hasNext()) {
        return std::nullopt;
    }
    QString result;
    qsizetype copied = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Adds the untouched text since the previous match. With \d and "-", "a1b2" grows to "a-",
        // then "a-b-", and the tail is empty.
        result += QStringView(name).sliced(copied, match.capturedStart() - copied);
        for (const Piece& piece : pieces_) {
            if (piece.group < 0) {
                result += piece.text;
            } else if (piece.group <= regex_.captureCount()) {
                result += match.capturedView(piece.group);
            }
        }
        copied = match.capturedEnd();
    }
    result += QStringView(name).sliced(copied);
    return result;
}

}  // namespace nw
