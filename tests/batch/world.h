/*
 * The constructor's flag picks the backing once. From then on path() names an entry for the
 * FileSystem under test, while host() names the same entry for direct POSIX and Qt calls on the
 * real folder. A test builds its files with file() and dir(), hands fs() to the batch code and
 * then reads the outcome back through names(), tags(), exists() and time().
 */
#pragma once
// One folder D:\ for batch tests, either in memory or a real temporary
// folder, with the same calls for both. Every file carries a tag (its size
// in memory, its text on disk) so a test can follow contents through renames.
#include "common/printers.h"
#include "platform/posixfilesystem.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>

namespace nw::test {

class World {
  public:
    explicit World(bool real) : real_(real) {
        if (real) {
            tmp_ = std::make_unique<QTemporaryDir>();
            root_ = QFile::encodeName(QFileInfo(tmp_->path()).canonicalFilePath());
            posix_ =
                std::make_unique<PosixFileSystem>(DriveTable({{u'D', DriveType::Fixed, root_}}));
        } else {
            memory_.addDrive(u'D', DriveType::Fixed);
        }
    }

    bool real() const { return real_; }
    FileSystem& fs() { return real_ ? static_cast<FileSystem&>(*posix_) : memory_; }
    MemoryFileSystem& memory() { return memory_; }
    QByteArray hostRoot() const { return root_; }

    // rel uses backslashes: "a\\b.txt".
    static QString path(const QString& rel) { return QStringLiteral("D:\\") + rel; }
    // For "a\\b.txt" this gives root_ followed by "/a/b.txt". It is of use only with the real
    // folder, as root_ stays empty in memory.
    QByteArray host(const QString& rel) const {
        QByteArray out = root_;
        for (const QString& part : rel.split(u'\\'))
            out += '/' + part.toUtf8();
        return out;
    }

    QString file(const QString& rel, int tag = 0, bool readOnly = false) {
        if (real_) {
            QFile f(QFile::decodeName(host(rel)));
            // The parent folder must exist already, since opening creates the file but no folders;
            // dir() makes missing parents. A failure is reported and the test goes on.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
            f.write(QByteArray::number(tag));
            f.close();
            // The mode changes after writing, as a file made read-only first could not be opened
            // for it.
            if (readOnly)
                ::chmod(host(rel).constData(), 0444);
        } else {
            memory_.addFile(path(rel),
                            quint32(AttrArchive) | (readOnly ? quint32(AttrReadOnly) : 0u), tag);
        }
        return path(rel);
    }

    QString dir(const QString& rel) {
        if (real_)
            EXPECT_TRUE(QDir().mkpath(QFile::decodeName(host(rel))));
        else
            memory_.addDirectory(path(rel));
        return path(rel);
    }

    void remove(const QString& rel) {
        if (real_)
            ::unlink(host(rel).constData());
        else
            memory_.remove(path(rel));
    }

    bool exists(const QString& rel) const {
        if (real_) {
            // lstat does not follow links, so a link counts as existing even when its target is
            // gone.
            struct stat st;
            return ::lstat(host(rel).constData(), &st) == 0;
        }
        return memory_.exists(path(rel));
    }

    // The names directly in the folder rel ("" for D:\), sorted.
    QStringList names(const QString& rel = {}) {
        QString dirPath = rel.isEmpty() ? QStringLiteral("D:\\") : path(rel);
        QStringList out;
        // A folder that cannot be read gives an empty list, the same as an empty folder.
        if (auto n = fs().readNames(dirPath)) {
            for (const NamedEntry& e : *n)
                out << e.name.toString();
        }
        out.sort();
        return out;
    }

    // name -> tag of every file directly in the folder rel.
    std::map<QString, int> tags(const QString& rel = {}) {
        std::map<QString, int> out;
        for (const QString& name : names(rel)) {
            const QString r = rel.isEmpty() ? name : rel + u'\\' + name;
            out[name] = tag(r);
        }
        return out;
    }

    // Gives -1 when the file cannot be found or opened. A real file whose text is no number gives
    // 0, like the default tag.
    int tag(const QString& rel) {
        if (real_) {
            QFile f(QFile::decodeName(host(rel)));
            if (!f.open(QIODevice::ReadOnly))
                return -1;
            return f.readAll().toInt();
        }
        // For a file at the top the folder becomes "D:", without its backslash; for "a\\b.txt" it
        // is "D:\\a".
        auto reader = memory_.openDirectory(directoryOf(path(rel)));
        DirEntry e;
        const QString name = rel.mid(rel.lastIndexOf(u'\\') + 1);
        while (reader && reader->next(e)) {
            if (e.name == name)
                return int(e.size);
        }
        return -1;
    }

    std::optional<qint64> time(const QString& rel) {
        const auto s = fs().entryState(path(rel));
        return s ? std::optional<qint64>(s->lastWriteMsecs) : std::nullopt;
    }

  private:
    static QString directoryOf(const QString& p) { return p.left(p.lastIndexOf(u'\\')); }

    bool real_;
    // Declared before posix_, so the file system is destroyed first and the folder is deleted
    // after it.
    std::unique_ptr<QTemporaryDir> tmp_;
    QByteArray root_;
    std::unique_ptr<PosixFileSystem> posix_;
    MemoryFileSystem memory_;
};

inline std::string worldName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "RealFolder" : "InMemory";
}

}  // namespace nw::test
