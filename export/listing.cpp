#include "export/listing.h"

#include "platform/collation.h"
#include "platform/enumeration.h"
#include "platform/namecodec.h"

#include <algorithm>
#include <vector>

namespace nw {

namespace {

struct SortedNames {
    QStringList directories;  // in brackets, "[.]" and "[..]" included
    QStringList files;
};

// The names of the subdirectories and of the archive files, each sorted
// ignoring case in the user's locale (the C locale included), equal ones in
// disk order; nullopt when the directory cannot be read. One pass that reads
// entry types only: the listing needs neither sizes nor the read-only bit,
// and a look at every entry would cost more than the whole rest.
std::optional<SortedNames> sortedNames(FileSystem& fs, const QString& directory,
                                       const CaseInsensitiveCollation& collation) {
    QString pattern = directory;
    if (!pattern.endsWith(QLatin1Char('\\'))) {
        pattern += QLatin1Char('\\');
    }
    // The directory bit in the mask lets directories through; hidden and
    // system entries stay out, as they do for either kind alone.
    EnumerateEntries walk(fs, pattern + QStringLiteral("*.*"), AttrDirectory | AttrArchive,
                          EntryDetail::TypeOnly);
    if (!walk.opened()) {
        return std::nullopt;
    }
    using Keyed = std::vector<std::pair<SortKeyArena::Handle, QString>>;
    SortKeyArena keys(collation);
    Keyed directories;
    Keyed files;
    DirEntry entry;
    while (walk.next(entry)) {
        // Bytes that are not UTF-8 read as their Windows-1252 characters.
        if (entry.attributes & AttrDirectory) {
            QString shown = QLatin1Char('[') + displayName(entry.name) + QLatin1Char(']');
            directories.emplace_back(keys.add(shown), std::move(shown));
        } else if (entry.attributes & AttrArchive) {
            QString shown = displayName(entry.name);
            files.emplace_back(keys.add(shown), std::move(shown));
        }
    }
    const auto sorted = [&keys](Keyed& found) {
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
    };
    return SortedNames{sorted(directories), sorted(files)};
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
    const std::optional<SortedNames> names = sortedNames(fs, directory, collation);
    if (!names) {
        return std::nullopt;
    }
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (const QString& d : names->directories) {
        if (d != QStringLiteral("[.]") && d != QStringLiteral("[..]")) {
            text += d + crlf;
        }
    }
    for (const QString& f : names->files) {
        text += (options.withExtensions ? f : withoutLastCharacters(f, 4)) + crlf;
    }
    const QDateTime local = now.toLocalTime();
    text += crlf + locale.shortDate(local.date()) + QStringLiteral(", ") +
            locale.longTime(local.time()) + QStringLiteral(" Uhr, gemacht mit ") +
            options.caption.left(21);
    return text;
}

}  // namespace nw
