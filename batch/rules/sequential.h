#pragma once
// Sequential renaming: every entry gets addition + counter + extension and
// stays in its directory.
#include "platform/stringpool.h"

#include <QString>
#include <optional>

namespace nw {

struct NamingSettings {
    QString example;    // counter example; the alphabetic run rewrites it
    QString addition;   // put in front of the counter exactly as typed
    QString extension;  // without the full stop; empty keeps each entry's own
};

// A whole number in decimal with an optional sign, in the signed 32-bit range.
std::optional<qint32> parseWholeNumber(const QString& text);
// The message shown when a text is not a whole number.
QString invalidIntegerMessage(const QString& text);

// The entry's own extension, full stop included, with A-Z lower-cased; empty
// when the last full stop is followed by a backslash or colon, or is missing.
QString ownExtension(const QString& entryPath);
// The extension a new name gets.
QString newExtension(const QString& entryPath, const QString& extensionField);

// n + index in decimal, with "0" put in front until it is minWidth long.
QString numericCounter(qint32 n, qsizetype index, qsizetype minWidth);

// One step of the alphabetic counter held in the last three characters of
// the example (see the .cpp for the rule for shorter examples).
void advanceAlphabeticCounter(QString& example);

// Directory part of the entry + addition + counter + extension.
QString sequentialNewPath(const QString& entryPath, const QString& addition, const QString& counter,
                          const QString& extensionField);
// The same without the directory part: the new name alone, made in the pool
// where one is given (a plan's million names).
QString sequentialNewName(const QString& entryPath, const QString& addition, const QString& counter,
                          const QString& extensionField, StringPool* pool = nullptr);

// The new full path the first entry would get, computed exactly as the run
// computes it. nullopt when the numeric example does not convert.
std::optional<QString> firstSequentialName(const QString& entryPath, bool alphabetic,
                                           const NamingSettings& settings);

}  // namespace nw
