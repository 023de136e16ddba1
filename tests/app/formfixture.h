#pragma once
#include "app/control.h"
#include "app/tform1.h"
#include "common/fsnames.h"
#include "common/printers.h"
#include "support/fixedclock.h"
#include "support/memoryfilesystem.h"

#include <gtest/gtest.h>
#include <QTest>
#include <memory>

namespace nw::test {

// Types text key by key. Characters outside ASCII have no key code of their
// own here, so they arrive as key events that carry just their text.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

inline const QString kTitle = QStringLiteral("Wobs' Namwandel 0.2.3");

// A window over an in-memory drive C: whose start directory is C:\F.
struct FormEnv {
    FormEnv() {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        fs.setStartDirectory(QStringLiteral("C:\\F"));
    }
    TForm1& form() {
        if (!form_) {
            form_ = std::make_unique<TForm1>(Services{&fs, &clock, QLocale::c()});
        }
        return *form_;
    }
    QStringList select(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names) {
            paths << QStringLiteral("C:\\F\\") + n;
            if (!fs.exists(paths.last())) {
                fs.addFile(paths.last());
            }
        }
        form().selection().assign(paths);
        return paths;
    }
    QStringList namesInF() { return test::namesBelow(fs, QStringLiteral("C:\\F\\")); }

    MemoryFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15, 16), Qt::UTC)};
    std::unique_ptr<TForm1> form_;
};

class FormTest : public ::testing::Test, public FormEnv {
  protected:
    // Shows the window and waits until it has the focus, as a user would see it.
    void showActive() {
        form().show();
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    }
};

}  // namespace nw::test
