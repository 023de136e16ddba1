// The recursive walks and the listing on the program's own file system: the
// window's loop goes on while they read the disk, and what they mark or
// list is what is on disk.
#include "app/control.h"
#include "app/tform1.h"
#include "platform/posixfilesystem.h"
#include "support/fixedclock.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace nw {
namespace {

using test::control;

const QString kTitle = QStringLiteral("Wobs' Namwandel 0.2.3");

// The real disk, except that the first directory read off the window's
// thread after arm() waits until the window's 10 ms timer has fired three
// times: the work it belongs to is then still running while the timer
// fires. Work that held the window's thread would never let it fire; the
// read then gives up after a minute and passed() stays false.
class GatedFileSystem : public PosixFileSystem {
  public:
    using PosixFileSystem::PosixFileSystem;

    std::unique_ptr<DirectoryReader> openDirectory(const QString& dir,
                                                   EntryDetail detail) override {
        if (std::this_thread::get_id() != window_) {
            std::unique_lock lock(mutex_);
            if (armed_) {
                armed_ = false;
                const int from = shots_;
                passed_ = changed_.wait_for(lock, std::chrono::minutes(1),
                                            [&] { return shots_ >= from + 3; });
            }
        }
        return PosixFileSystem::openDirectory(dir, detail);
    }
    void arm() {
        const std::lock_guard lock(mutex_);
        armed_ = true;
        passed_ = false;
    }
    // One shot of the window's timer.
    void shot() {
        {
            const std::lock_guard lock(mutex_);
            ++shots_;
        }
        changed_.notify_all();
    }
    bool passed() {
        const std::lock_guard lock(mutex_);
        return passed_;
    }

  private:
    const std::thread::id window_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool passed_ = false;
    int shots_ = 0;
};

// D: is a temporary folder holding 4 folders of 5 folders of 150 files
// (3,000 files, 24 folders), two files of its own, a hidden file below and a
// hidden folder whose contents no walk enters.
class WalksOnDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        host_ = QFileInfo(tmp_.path()).canonicalFilePath();
        for (int o = 0; o < 4; ++o) {
            const QString outer = QStringLiteral("Ordner %1").arg(o);
            folders_ << outer;
            for (int i = 0; i < 5; ++i) {
                const QString inner = outer + QStringLiteral("\\Teil %1").arg(i);
                folders_ << inner;
                for (int f = 0; f < 150; ++f)
                    file(inner + QStringLiteral("\\f%1.txt").arg(o * 1000 + i * 150 + f));
            }
        }
        file(QStringLiteral("a.txt"));
        file(QStringLiteral("B.txt"));
        file(QStringLiteral("Ordner 2\\.versteckt.txt"));
        ASSERT_TRUE(QDir(host_).mkpath(QStringLiteral(".intern/tief")));
        file(QStringLiteral(".intern\\tief\\nie.txt"), false);

        fs_ = std::make_unique<GatedFileSystem>(
            DriveTable({{QLatin1Char('D'), DriveType::Fixed, QFile::encodeName(host_)}}));
        ASSERT_TRUE(fs_->setStartDirectory(QFile::encodeName(host_)));
        form_ = std::make_unique<TForm1>(Services{fs_.get(), &clock_, QLocale::c(), true});
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        heartbeat_.setInterval(10);
        QObject::connect(&heartbeat_, &QTimer::timeout, [this] {
            fs_->shot();
            if (onShot_)
                onShot_();
        });
        heartbeat_.start();
    }

    // A file at this drive-letter path below D:, expected of the file walk.
    void file(const QString& path, bool walked = true) {
        QString host = path;
        host.replace(QLatin1Char('\\'), QLatin1Char('/'));
        ASSERT_TRUE(QDir(host_).mkpath(QFileInfo(host).path()));
        QFile f(host_ + QLatin1Char('/') + host);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (walked)
            files_ << QStringLiteral("D:\\") + path;
    }
    static QStringList sorted(QStringList paths) {
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    void trigger(const char* action) {
        fs_->arm();
        control<QAction>(*form_, action)->trigger();
    }

    QTemporaryDir tmp_;
    QString host_;
    QStringList files_;
    QStringList folders_;  // below D:, without the drive
    std::unique_ptr<GatedFileSystem> fs_;
    FixedClock clock_{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
    std::unique_ptr<TForm1> form_;
    QTimer heartbeat_;
    std::function<void()> onShot_;
};

TEST_F(WalksOnDiskTest, TheTimerFiresWhileAWalkReadsAndEveryFileIsMarked) {
    TForm1& f = *form_;
    trigger("AlleDateieninallenUnterverzeichnissenmarkieren1");
    EXPECT_TRUE(fs_->passed()) << "the window's timer did not fire while the walk ran";
    EXPECT_EQ(sorted(f.selection().paths()), sorted(files_));
    EXPECT_EQ(f.FoundFileCount, files_.size());
    EXPECT_EQ(f.windowTitle(),
              kTitle + QStringLiteral(" --- %1 Dateien markiert ---").arg(files_.size()));

    trigger("AlleUnterverzeichnissemarkieren1");
    EXPECT_TRUE(fs_->passed()) << "the window's timer did not fire while the walk ran";
    QStringList folders;
    for (const QString& folder : folders_)
        folders << QStringLiteral("D:\\") + folder;
    EXPECT_EQ(sorted(f.selection().paths()), sorted(folders));
    // Depth order: the four outer folders first.
    EXPECT_EQ(f.selection().paths().mid(0, 4),
              (QStringList{"D:\\Ordner 0", "D:\\Ordner 1", "D:\\Ordner 2", "D:\\Ordner 3"}));
    EXPECT_EQ(f.windowTitle(),
              kTitle + QStringLiteral(" --- %1 Verzeichnisse markiert ---").arg(folders.size()));
}

TEST_F(WalksOnDiskTest, TheTimerFiresWhileTheListingReads) {
    TForm1& f = *form_;
    trigger("DateiundVerzeichnisstrukturinZwischenablagekopieren1");
    EXPECT_TRUE(fs_->passed()) << "the window's timer did not fire while the listing ran";
    EXPECT_TRUE(f.Memo1.startsWith(
        QStringLiteral("[Ordner 0]\r\n[Ordner 1]\r\n[Ordner 2]\r\n[Ordner 3]\r\na.txt\r\nB.txt\r\n"
                       "\r\n")))
        << f.Memo1.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.Memo1);
}

// While the walk waits for the disk: Escape ends it after the directory it
// reads, a typed key and a close request are held back.
TEST_F(WalksOnDiskTest, EscapeEndsAWalkAndOtherInputIsHeldBack) {
    TForm1& f = *form_;
    auto* zusatz = control<QLineEdit>(f, "zusatz");
    const QString before = zusatz->text();
    zusatz->setFocus();
    bool posted = false;
    onShot_ = [&] {
        if (posted)
            return;
        posted = true;
        QCoreApplication::postEvent(
            zusatz, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        QCoreApplication::postEvent(&f, new QCloseEvent);
        QCoreApplication::postEvent(
            &f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    trigger("AlleDateieninallenUnterverzeichnissenmarkieren1");
    onShot_ = nullptr;
    EXPECT_TRUE(fs_->passed()) << "the window's timer did not fire while the walk ran";
    // The walk's first directory is the start: its own two files.
    EXPECT_EQ(sorted(f.selection().paths()), (QStringList{"D:\\B.txt", "D:\\a.txt"}));
    EXPECT_EQ(f.windowTitle(),
              kTitle + QStringLiteral(" --- Suche abgebrochen: 2 Dateien markiert ---"));
    EXPECT_EQ(zusatz->text(), before);
    EXPECT_TRUE(f.isVisible());
}

}  // namespace
}  // namespace nw
