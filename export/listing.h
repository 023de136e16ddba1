#pragma once
// The plain-text listing of one directory for the clipboard: its
// subdirectories in brackets, its archive files, an empty line and a line
// with date, time and the program title. Lines end in CR LF; the last has none.
#include "platform/filesystem.h"
#include "platform/localeformats.h"

#include <QDateTime>
#include <optional>

namespace nw {

struct ListingOptions {
    bool withExtensions = true;  // false cuts the last four characters of file lines
    QString caption;             // the window caption; its first 21 characters are used
};

// nullopt when the directory cannot be read.
std::optional<QString> directoryListing(FileSystem& fs, const QString& directory,
                                        const ListingOptions& options, const QDateTime& now,
                                        const LocaleFormats& locale);

}  // namespace nw
