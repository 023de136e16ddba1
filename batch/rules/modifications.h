#pragma once
// The modifications of existing names: text edits, letter case, random
// names and the capture date put into a name. Each changes only the name part of an entry; the
// directory part stays, so an entry never leaves its directory.
#include "batch/rules/namepart.h"
#include "platform/localeformats.h"
#include "platform/random.h"

#include <QStringList>
#include <cstdint>
#include <optional>

namespace nw {

enum class Modification {
    ReplaceExpression,
    DeleteExpression,
    InsertExpression,
    ShortenNames,
    AllUpperCase,
    AllLowerCase,
    InvertCase,
    WordStartsUpperRestLower,
    WordStartsUpperRestKept,
    TrimBlanks,
    SpellOutUmlauts,
    RandomNames,
    // The pattern of batch/rules/capturepattern.h filled from each file's
    // capture time, inserted as InsertExpression inserts.
    InsertCaptureDate,
    // batch/rules/regexreplace.h: the pattern, then the replacement.
    RegexReplace,
    // A counter as on tab "Namen" (digits numeric, letters alphabetic),
    // inserted as InsertExpression inserts; the old name is kept.
    InsertCounter,
};

// The names as the choice box lists them, in this order.
const QStringList& modificationNames();
// Exact, case-sensitive match of the whole text; nullopt for any other text.
std::optional<Modification> modificationByName(const QString& text);

struct ModificationSettings {
    QString modification;  // the text of the choice box
    QString param1;        // first parameter field, exactly as typed
    QString param2;        // second parameter field, exactly as typed

    // "Gilt für:"
    NamePart part = NamePart::Whole;
};

enum class ParameterField { First, Second };

// Random-name bounds must both lie in 0..255 with the minimum not above the
// maximum. Returns the field to focus when they do not; nullopt when the
// modification is another one, when the bounds are fine, or when a field is
// not a whole number (the run reports that one as a conversion error).
std::optional<ParameterField> refusedParameter(const ModificationSettings& settings);

// Letter classes of the letter-case rules: A-Z and ÄÖÜ, a-z and äöü. ß,
// accented letters and everything else belong to neither.
bool isUpperLetter(char32_t c);
bool isLowerLetter(char32_t c);

// Per-name transformations. Positions and lengths count characters.
//
// The name when it holds oldExpr in exactly this letter case, with every
// occurrence in any letter case replaced by newExpr; nullopt otherwise (the
// entry is left alone). An empty oldExpr never matches.
std::optional<QString> replaceExpression(const QString& name, const QString& oldExpr,
                                         const QString& newExpr, const LocaleFormats& locale);
std::optional<QString> deleteExpression(const QString& name, const QString& expr,
                                        const LocaleFormats& locale);
// expr goes behind the first `position` characters; clamped to front and end.
QString insertExpression(const QString& name, const QString& expr, qint32 position);
// The first `length` characters of the stem, then the extension with A-Z lowered.
QString shortenName(const QString& name, qint32 length);
// Removes characters 0 to 32 at both ends.
QString trimBlanks(const QString& name);
// ä ae, Ä Ae, ö oe, Ö Oe, ü ue, Ü Ue. replaced (if given) gets the number of umlauts.
QString spellOutUmlauts(const QString& name, int* replaced = nullptr);
QString allUpperCase(const QString& name);
QString allLowerCase(const QString& name);
QString invertCase(const QString& name);
QString wordStartsUpperRestLower(const QString& name);
QString wordStartsUpperRestKept(const QString& name);

// From the last "." to the end, dot included; empty without a ".".
QString nameExtension(const QString& name);
// The 86 characters random names are drawn from, in drawing order.
const QString& randomNameAlphabet();
// One draw for the length (minLength..maxLength, both in 0..255), then one draw
// per character; extensionOf's extension follows unchanged.
QString randomName(Random& random, int minLength, int maxLength, const QString& extensionOf);

}  // namespace nw
