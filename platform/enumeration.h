#pragma once
#include "platform/filesystem.h"

namespace nw {

// Walks the entries of one directory that match a search pattern (directory
// path, backslash, name pattern with * and ?) and an attribute mask. An entry
// is skipped when it carries hidden, system, volume label or directory and
// the mask lacks that bit; read-only and archive never exclude. "*.*" matches
// every name; other patterns match case-insensitively. The directory stays
// open as long as this object lives.
class EnumerateEntries {
  public:
    EnumerateEntries(FileSystem& fs, const QString& searchPattern, quint32 mask,
                     EntryDetail detail = EntryDetail::Full);
    bool next(DirEntry& entry);
    bool opened() const { return reader_ != nullptr; }
    // The identity of the open directory; nullopt when it is not open or
    // the file system cannot tell.
    std::optional<DirectoryIdentity> identity() const {
        return reader_ ? reader_->identity() : std::nullopt;
    }
    bool onPseudoFileSystem() const { return reader_ && reader_->onPseudoFileSystem(); }

  private:
    std::unique_ptr<DirectoryReader> reader_;
    QString pattern_;
    quint32 mask_;
};

bool matchesNamePattern(const QString& name, const QString& pattern);
bool passesAttributeMask(quint32 attributes, quint32 mask);

}  // namespace nw
