/*
 * Lets an edit work on the whole name, the stem or the extension: splitName takes the name apart,
 * and joinName puts the edited part back beside the untouched one. The split only views the
 * caller's text, so that text must outlive it.
 */
#include "batch/rules/namepart.h"

#include "batch/rules/codepoints.h"

namespace nw {

const QStringList& namePartNames() {
    static const QStringList names = {
        QStringLiteral("Name und Endung"),
        QStringLiteral("Nur Name"),
        QStringLiteral("Nur Endung"),
    };
    return names;
}

// An unknown text falls back to the whole name; the cast needs the list in enumerator order.
NamePart namePartByName(const QString& text) {
    const qsizetype index = namePartNames().indexOf(text);
    return index < 0 ? NamePart::Whole : static_cast<NamePart>(index);
}

NameSplit splitName(QStringView name) {
    NameSplit split;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        split.stem = name;
        return split;
    }
    split.stem = name.first(dot);
    split.extension = name.sliced(dot + 1);
    // Kept apart from the extension's text because "a." has an empty one, and its full stop must
    // survive a new stem.
    split.hasExtension = true;
    return split;
}

std::optional<QString> joinName(const NameSplit& split, NamePart part, const QString& newPart) {
    switch (part) {
        case NamePart::Whole:
            return newPart;
        case NamePart::Stem:
            // An emptied name part would leave ".ext": the extension turned
            // into a hidden name, which no one asked for under "Nur Name".
            if (newPart.isEmpty()) {
                return std::nullopt;
            }
            if (!split.hasExtension) {
                return newPart;
            }
            return newPart + QLatin1Char('.') + split.extension.toString();
        case NamePart::Extension:
            // An emptied extension takes its full stop along: "Bericht.pdf"
            // becomes "Bericht", not "Bericht.".
            if (newPart.isEmpty()) {
                return split.stem.toString();
            }
            // A name without an extension gains one: "README" with "txt" becomes "README.txt".
            return split.stem.toString() + QLatin1Char('.') + newPart;
    }
    return newPart;
}

QString firstCharacters(const QString& text, qint32 length) {
    // Must precede the casts below, where a negative length would become a huge one.
    if (length <= 0) {
        return QString();
    }
    const std::u32string points = toCodePoints(text);
    if (points.size() <= static_cast<size_t>(length)) {
        return text;
    }
    return fromCodePoints(points.substr(0, static_cast<size_t>(length)));
}

}  // namespace nw
