#include "app/control.h"
#include "app/modalcloser.h"
#include "app/tform1.h"
#include "common/printers.h"
#include "support/fixedclock.h"
#include "support/memoryfilesystem.h"

#include "app/gauge.h"

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>

namespace nw {
namespace {

using test::control;

// An in-memory disk as slow as a network share: every directory read and
// every rename takes a while, so walks and batches last long enough to see
// the window while they run.
class SlowFileSystem : public MemoryFileSystem {
  public:
    std::unique_ptr<DirectoryReader> openDirectory(const QString& dir,
                                                   EntryDetail detail) override {
        if (delayUs != 0)
            QThread::usleep(delayUs);
        return MemoryFileSystem::openDirectory(dir, detail);
    }
    RenameResult renameEntry(const QString& oldPath, const QString& newPath) override {
        if (delayUs != 0)
            QThread::usleep(delayUs);
        if (beforeRename)
            beforeRename(++renames);
        return MemoryFileSystem::renameEntry(oldPath, newPath);
    }
    unsigned long delayUs = 0;
    // On the batch's thread, with the running number of the rename.
    std::function<void(int)> beforeRename;
    int renames = 0;
};

const QString kTitle = QStringLiteral("Wobs' Namwandel 0.2.3");

class BusyWindowTest : public ::testing::Test {
  protected:
    BusyWindowTest() {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        fs.setStartDirectory(QStringLiteral("C:\\F"));
    }
    // A tree of 20,000 folders: 200 below C:\F, 99 below each of them.
    void addTree() {
        for (int i = 0; i < 200; ++i) {
            const QString top = QStringLiteral("C:\\F\\d%1").arg(i, 3, 10, QLatin1Char('0'));
            fs.addDirectory(top);
            fs.addFile(top + QStringLiteral("\\bild.jpg"));
            for (int j = 0; j < 99; ++j) {
                fs.addDirectory(top + QStringLiteral("\\e%1").arg(j, 2, 10, QLatin1Char('0')));
            }
        }
    }
    TForm1& form() {
        if (!form_) {
            form_ = std::make_unique<TForm1>(Services{&fs, &clock, QLocale::c()});
            form_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        }
        return *form_;
    }
    void pressEscapeAfter(int ms) {
        QTimer::singleShot(ms, [this] {
            QCoreApplication::postEvent(
                form_.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
    }

    SlowFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
    std::unique_ptr<TForm1> form_;
};

TEST_F(BusyWindowTest, EscapeEndsALongWalkWithWhatItFound) {
    addTree();
    fs.delayUs = 100;  // 20,000 folders: two seconds in all
    TForm1& f = form();
    QStringList captions;
    QObject::connect(&f, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
    pressEscapeAfter(900);
    control<QAction>(f, "AlleUnterverzeichnissemarkieren1")->trigger();

    // The caption counted while the walk ran.
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_TRUE(captions.first().startsWith(kTitle + QStringLiteral(" --- Suche l\u00e4uft: ")))
        << captions.first().toStdString();
    const int found = f.selection().count();
    EXPECT_GT(found, 0);
    EXPECT_LT(found, 20000);
    EXPECT_EQ(
        f.windowTitle(),
        kTitle +
            QStringLiteral(" --- Suche abgebrochen: %1 Verzeichnisse markiert ---").arg(found));

    // The file walk ends the same way.
    pressEscapeAfter(900);
    control<QAction>(f, "AlleDateieninallenUnterverzeichnissenmarkieren1")->trigger();
    EXPECT_LT(f.FoundFileCount, 200);
    EXPECT_EQ(f.selection().count(), f.FoundFileCount);
    EXPECT_EQ(f.windowTitle(),
              kTitle + QStringLiteral(" --- Suche abgebrochen: %1 Dateien markiert ---")
                           .arg(f.FoundFileCount));
}

TEST_F(BusyWindowTest, AShortWalkIsNotTouchedByAnEarlierEscape) {
    addTree();
    TForm1& f = form();
    QTest::keyClick(&f, Qt::Key_Escape);  // before the walk: means nothing to it
    control<QAction>(f, "AlleUnterverzeichnissemarkieren1")->trigger();
    EXPECT_EQ(f.selection().count(), 20000);
    EXPECT_EQ(f.windowTitle(), kTitle + QStringLiteral(" --- 20000 Verzeichnisse markiert ---"));
}

TEST_F(BusyWindowTest, ALongBatchKeepsPaintingIgnoresInputAndRunsToItsEnd) {
    for (int i = 0; i < 2000; ++i) {
        fs.addFile(QStringLiteral("C:\\F\\f%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    }
    fs.delayUs = 500;  // one second in all
    TForm1& f = form();
    control<QAction>(f, "Action1")->trigger();
    ASSERT_EQ(f.selection().count(), 2000);
    // While the batch runs: timers still fire, Escape and a click on the quit
    // button are held back.
    bool timerRan = false;
    QTimer::singleShot(700, [&] {
        timerRan = true;
        QCoreApplication::postEvent(
            &f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QTest::mouseClick(control<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
    });
    test::ModalCloser closer;
    f.goClick();
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(closer.texts.isEmpty());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\0001.jpg")));
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\2000.jpg")));
    EXPECT_FALSE(fs.exists(QStringLiteral("C:\\F\\f1999.jpg")));
}

// The window shows the batch's progress while it runs, not only at its end:
// every hundredth rename waits until the gauge has shown a position past
// the fifty before it.
TEST_F(BusyWindowTest, TheGaugeMovesWhileTheBatchRuns) {
    for (int i = 0; i < 400; ++i) {
        fs.addFile(QStringLiteral("C:\\F\\f%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    }
    TForm1& f = form();
    control<QAction>(f, "Action1")->trigger();
    ASSERT_EQ(f.selection().count(), 400);
    std::atomic<int> shown{0};
    QObject::connect(control<Gauge>(f, "Gauge1"), &Gauge::positionSet, [&](int p) {
        if (p > shown.load())
            shown.store(p);
    });
    QList<int> missed;
    fs.beforeRename = [&](int n) {
        if (n % 100 != 0)
            return;
        // A bound for the fault only: the window drains within milliseconds.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shown.load() < n - 50 && std::chrono::steady_clock::now() < giveUp)
            QThread::usleep(200);
        if (shown.load() < n - 50)
            missed << n;
    };
    f.goClick();
    EXPECT_EQ(missed, QList<int>());
    EXPECT_EQ(fs.renames, 400);
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\0400.jpg")));
}

// The batch runs on a thread of its own and holds back the window's input,
// but the box of a failed rename takes its keys as any box: the user can
// answer it, and the batch goes on after it.
TEST_F(BusyWindowTest, TheBoxOfAFailedRenameTakesItsKeysWhileTheBatchWaits) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "0002.txt"}) {
        fs.addFile(QStringLiteral("C:\\F\\") + QLatin1String(name));
    }
    TForm1& f = form();
    f.selection().assign({QStringLiteral("C:\\F\\a.txt"), QStringLiteral("C:\\F\\b.txt"),
                          QStringLiteral("C:\\F\\c.txt")});
    QStringList answered;
    int tries = 0;
    bool forced = false;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        if (++tries > 400) {
            // The key never reached it: hidden, a box ends its loop
            // without the close event a held back window would swallow.
            forced = true;
            box->hide();
            return;
        }
        answered << box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start();
    f.goClick();
    EXPECT_FALSE(forced);
    EXPECT_EQ(answered.size(), 1);
    EXPECT_EQ(answered.value(0), QStringLiteral("Error renaming file!\n\nC:\\F\\b.txt"));
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\0001.txt")));
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\0003.txt")));
    EXPECT_TRUE(fs.exists(QStringLiteral("C:\\F\\b.txt")));
    EXPECT_TRUE(f.selection().isEmpty());
}

}  // namespace
}  // namespace nw
