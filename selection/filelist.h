#pragma once
// The entries of one directory as the file list shows them: files by name,
// directories as "[name]", the directory itself and its parent as "[.]" and
// "[..]", sorted case-insensitively. A directory of 150,000 files costs one
// key per entry and one sort.
#include "platform/collation.h"
#include "platform/filesystem.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nw {

// Members of the type set, as bit values.
enum FileType : quint32 {
    FtReadOnly = 1,
    FtHidden = 2,
    FtSystem = 4,
    FtVolumeId = 8,
    FtDirectory = 16,
    FtArchive = 32,
    FtNormal = 64,
};

constexpr quint32 kDefaultFileTypes = FtSystem | FtVolumeId | FtArchive | FtNormal;  // 108

// One entry of the file list: its name as the file system gives it ("." and
// ".." for the directory itself and its parent) and whether it is a
// directory. Paths are built from these, never from the shown text: a file
// may well be called "[alt]".
struct FileListRow {
    QString name;
    bool directory = false;
    friend bool operator==(const FileListRow&, const FileListRow&) = default;
};

// The names of a listing in large blocks of characters, each name known by
// one number that also carries whether it is a directory: a million names
// cost their characters and eight bytes each, not a string apiece.
class NameBlocks {
  public:
    using Ref = quint64;
    Ref add(QStringView name, bool directory);
    // The name's characters, valid while this holds them.
    QStringView view(Ref ref) const;
    static bool isDirectory(Ref ref) { return (ref & 1u) != 0; }
    void swap(NameBlocks& other) noexcept {
        blocks_.swap(other.blocks_);
        std::swap(used_, other.used_);
    }

  private:
    static constexpr qsizetype kBlockChars = qsizetype(1) << 19;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    qsizetype used_ = kBlockChars;  // of the last block
};

class FileList : public QAbstractListModel {
    Q_OBJECT
  public:
    // data() with this role tells whether a row is a directory.
    static constexpr int DirectoryRole = Qt::UserRole + 1;

    explicit FileList(FileSystem& fs, const QLocale& locale = QLocale::system(),
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QString& directory() const { return directory_; }
    const QString& mask() const { return mask_; }
    quint32 fileTypes() const { return fileTypes_; }
    void setDirectory(const QString& dir) { directory_ = dir; }
    void setMask(const QString& mask) { mask_ = mask; }
    void setFileTypes(quint32 types) { fileTypes_ = types; }

    // Reads the directory anew. Returns false and keeps the old entries when
    // the directory cannot be read.
    bool reload();
    // reload() in two halves, so the reading may run on another thread
    // while nothing else uses the list: read() touches no row and no view
    // (nullopt: the directory cannot be read), show() takes its result and
    // hands back the rows shown before, for the caller to free where it
    // costs the window nothing.
    struct Listing {
        NameBlocks names;
        std::vector<NameBlocks::Ref> rows;
        qsizetype size() const { return qsizetype(rows.size()); }
    };
    std::optional<Listing> read();
    void show(Listing& listing);

    // What each row stands for. The name is a view of the list's own
    // characters, valid until the list shows a new listing; row() is a copy
    // with a string of its own.
    QStringView name(int row) const { return names_.view(rows_[size_t(row)]); }
    bool isDirectory(int row) const { return NameBlocks::isDirectory(rows_[size_t(row)]); }
    FileListRow row(int row) const { return {name(row).toString(), isDirectory(row)}; }
    // The shown text of a row, a string of its own: the name as the user
    // reads it (stray bytes as their Windows-1252 characters), a directory
    // in brackets. Made when asked for: a second list of a million texts
    // would only repeat the names.
    QString text(int row) const;
    // All rows, and all shown texts, in row order, made anew at each call,
    // with strings of their own.
    std::vector<FileListRow> rows() const;
    QStringList entries() const;

    // Runs a job and returns once it is done. The read and sort of a
    // re-read are such a job: they touch nothing of this list and use a
    // collation of their own, so the window may run them on another thread
    // (where the file system allows it) and keep answering meanwhile. By
    // default it runs in place.
    using LongWork = std::function<void(const std::function<void()>&)>;
    void setLongWork(LongWork work) { longWork_ = std::move(work); }

  Q_SIGNALS:
    // After every re-read, successful or not.
    void reloaded();

  private:
    FileSystem& fs_;
    QLocale locale_;  // for a second collation on another thread
    CaseInsensitiveCollation collation_;
    QString directory_;
    QString mask_ = QStringLiteral("*.*");
    quint32 fileTypes_ = kDefaultFileTypes;
    NameBlocks names_;
    std::vector<NameBlocks::Ref> rows_;
    LongWork longWork_;
};

// The shown form of an entry of that name; a file's shares the name's
// characters where they are the same.
QString fileListText(const QString& name, bool directory);

}  // namespace nw
