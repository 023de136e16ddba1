#pragma once
// The fixture of the POSIX file system's tests, shared by the tests of each
// part (directory reading, rename, times).
#include "platform/posixfilesystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace nw {

// A temporary folder reached as drive D:, with helpers that work on raw
// host paths so the code under test is not used to set up or check.
class PosixFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // getcwd reports the resolved path, so map the resolved one.
        root = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath());
        fs = std::make_unique<PosixFileSystem>(
            DriveTable({{u'C', DriveType::Fixed, "/"}, {u'D', DriveType::Removable, root}}));
    }

    // QDir cannot remove names that are not valid UTF-8.
    void TearDown() override {
        ::nftw(
            root.constData(),
            [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    QByteArray host(const QByteArray& relative) const { return root + '/' + relative; }

    void makeFile(const QByteArray& relative, const QByteArray& content = {}) {
        const int fd = ::open(host(relative).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << relative.constData();
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    }
    void makeDir(const QByteArray& relative) {
        ASSERT_EQ(::mkdir(host(relative).constData(), 0755), 0) << relative.constData();
    }
    bool exists(const QByteArray& relative) const {
        struct stat st;
        return ::lstat(host(relative).constData(), &st) == 0;
    }
    QByteArray content(const QByteArray& relative) const {
        const int fd = ::open(host(relative).constData(), O_RDONLY);
        if (fd < 0)
            return "<missing>";
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        return QByteArray(buffer, n < 0 ? 0 : qsizetype(n));
    }

    void makeSocket(const QByteArray& relative) {
        const QByteArray path = host(relative);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path) << path.constData();
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);  // the socket file stays
    }

    // Every entry of a directory in the order given.
    std::vector<DirEntry> list(const QString& dir, EntryDetail detail = EntryDetail::Full) {
        std::vector<DirEntry> entries;
        auto reader = fs->openDirectory(dir, detail);
        EXPECT_NE(reader, nullptr) << dir.toStdString();
        if (!reader)
            return entries;
        DirEntry entry;
        while (reader->next(entry))
            entries.push_back(entry);
        return entries;
    }
    std::map<QString, DirEntry> byName(const QString& dir, EntryDetail detail = EntryDetail::Full) {
        std::map<QString, DirEntry> result;
        for (const DirEntry& e : list(dir, detail))
            result[e.name] = e;
        return result;
    }

    QTemporaryDir tmp;
    QByteArray root;
    std::unique_ptr<PosixFileSystem> fs;
};

}  // namespace nw
