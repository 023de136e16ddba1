#pragma once
#include "app/tform1.h"
#include "platform/memoryfilesystem.h"

#include <gtest/gtest.h>
#include <memory>

namespace nw::test {

inline const QString kTitle = QStringLiteral("Wobs' Namwandel 0.2.3");

// A window over an in-memory drive C: whose start directory is C:\F.
class FormTest : public ::testing::Test {
  protected:
    FormTest() {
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
    QStringList namesInF() {
        QStringList names;
        for (const QString& p : fs.paths()) {
            if (p.startsWith(QStringLiteral("C:\\F\\"))) {
                names << p.mid(5);
            }
        }
        return names;
    }

    MemoryFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15, 16), Qt::UTC)};
    std::unique_ptr<TForm1> form_;
};

}  // namespace nw::test
