#pragma once
// "Gilt für:": which part of a name a modification acts on. The extension
// is what follows the last full stop; the full stop itself belongs to
// neither part. A name without a full stop, or whose only full stop is its
// first character (".bashrc"), has no extension.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace nw {

enum class NamePart {
    Whole,      // "Name und Endung": the whole name, as every modification did before
    Stem,       // "Nur Name"
    Extension,  // "Nur Endung"
};

// The choices as the box lists them, in this order.
const QStringList& namePartNames();
// Exact match of the whole text; Whole for any other text.
NamePart namePartByName(const QString& text);

struct NameSplit {
    QStringView stem;
    QStringView extension;      // without the full stop
    bool hasExtension = false;  // false: no full stop after the first character
};

NameSplit splitName(QStringView name);

// The name with the chosen part replaced by newPart, the rest kept.
// nullopt where the result must not be given (see the .cpp): the caller
// plans an empty name then, which the classification refuses.
std::optional<QString> joinName(const NameSplit& split, NamePart part, const QString& newPart);

// The first `length` characters (code points) of text; all of it when it is shorter.
QString firstCharacters(const QString& text, qint32 length);

}  // namespace nw
