#include "export/listing.h"

#include "platform/collation.h"
#include "platform/enumeration.h"

#include <algorithm>
#include <vector>

namespace nw {

namespace {

// Names of the entries that carry the attribute, sorted ignoring case in the
// user's locale (the C locale included), equal ones in disk order; nullopt
// when the directory cannot be read.
std::optional<QStringList> sortedNames(FileSystem& fs, const QString& directory, quint32 attribute,
                                       const CaseInsensitiveCollation& collation) {
    QString pattern = directory;
    if (!pattern.endsWith(QLatin1Char('\\'))) {
        pattern += QLatin1Char('\\');
    }
    EnumerateEntries walk(fs, pattern + QStringLiteral("*.*"), attribute);
    if (!walk.opened()) {
        return std::nullopt;
    }
    SortKeyArena keys(collation);
    std::vector<std::pair<SortKeyArena::Handle, QString>> found;
    DirEntry entry;
    while (walk.next(entry)) {
        if (entry.attributes & attribute) {
            QString shown = attribute == AttrDirectory
                                ? QLatin1Char('[') + entry.name + QLatin1Char(']')
                                : entry.name;
            found.emplace_back(keys.add(shown), std::move(shown));
        }
    }
    // Handles grow in disk order, so they keep equal names in it.
    std::sort(found.begin(), found.end(), [&keys](const auto& a, const auto& b) {
        const int c = keys.compare(a.first, b.first);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(found.size()));
    for (auto& f : found) {
        names.append(std::move(f.second));
    }
    return names;
}

// The text without its last n characters; a surrogate pair counts as one.
QString withoutLastCharacters(const QString& text, int n) {
    qsizetype end = text.size();
    for (int i = 0; i < n && end > 0; ++i) {
        --end;
        if (end > 0 && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate()) {
            --end;
        }
    }
    return text.left(end);
}

}  // namespace

std::optional<QString> directoryListing(FileSystem& fs, const QString& directory,
                                        const ListingOptions& options, const QDateTime& now,
                                        const LocaleFormats& locale) {
    const CaseInsensitiveCollation collation(locale.locale());
    const std::optional<QStringList> directories =
        sortedNames(fs, directory, AttrDirectory, collation);
    if (!directories) {
        return std::nullopt;
    }
    const std::optional<QStringList> files = sortedNames(fs, directory, AttrArchive, collation);
    if (!files) {
        return std::nullopt;
    }
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (const QString& d : *directories) {
        if (d != QStringLiteral("[.]") && d != QStringLiteral("[..]")) {
            text += d + crlf;
        }
    }
    for (const QString& f : *files) {
        text += (options.withExtensions ? f : withoutLastCharacters(f, 4)) + crlf;
    }
    const QDateTime local = now.toLocalTime();
    text += crlf + locale.shortDate(local.date()) + QStringLiteral(", ") +
            locale.longTime(local.time()) + QStringLiteral(" Uhr, gemacht mit ") +
            options.caption.left(21);
    return text;
}

}  // namespace nw
