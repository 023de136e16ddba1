#pragma once
#include "app/formfixture.h"
#include "batch/run/journal/store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>

namespace nw::test {

// A window over C:\F with a journal store and a settings file of its own,
// made anew by each form(): what one window remembers, the next one reads.
class SettingsFormTest : public ::testing::Test {
  protected:
    SettingsFormTest()
        : store(state.path()),
          settings(config.filePath(QStringLiteral("namwandel.ini")), QSettings::IniFormat) {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\F"));
        fs.setStartDirectory(QStringLiteral("C:\\F"));
    }
    TForm1& form() {
        form_ =
            std::make_unique<TForm1>(Services{&fs, &clock, QLocale::c(), false, &store, &settings});
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }
    QString add(const QString& name) {
        fs.addFile(QStringLiteral("C:\\F\\") + name);
        return QStringLiteral("C:\\F\\") + name;
    }
    QStringList names() { return test::namesBelow(fs, QStringLiteral("C:\\F\\")); }
    QVariant cell(int row, int role) {
        return control<QAbstractItemView>(*form_, "ListBox1")->model()->index(row, 1).data(role);
    }

    QTemporaryDir state;
    QTemporaryDir config;
    JournalStore store;
    QSettings settings;
    MemoryFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
    std::unique_ptr<TForm1> form_;
};

}  // namespace nw::test
