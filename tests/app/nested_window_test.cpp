// Folders renamed together with their subfolders through the window, as a
// user does it: all subfolders marked, one numbering, then undo.
#include "app/formfixture.h"
#include "app/modalcloser.h"
#include "batch/run/journal/redo.h"
#include "batch/run/journal/store.h"
#include "batch/run/journal/undo.h"
#include "batch/run/journal/writer.h"

#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace nw {
namespace {

using test::control;

class NestedWindowTest : public ::testing::Test {
  protected:
    // The one fixed drive and its folder must exist before a window is built on fs, and C:\T is
    // also where the window starts.
    NestedWindowTest() : store(state.path()) {
        fs.addDrive(QLatin1Char('C'), DriveType::Fixed);
        fs.addDirectory(QStringLiteral("C:\\T"));
        fs.setStartDirectory(QStringLiteral("C:\\T"));
    }

    // Where each file (by its tag) is, below C:\T.
    std::map<qint64, QString> files(const QString& dir = QStringLiteral("C:\\T")) {
        // Walks the tree depth first and keys each file by its size, which is why the test files
        // need distinct sizes: of two equal ones a single path would remain. Folders add no entry
        // of their own.
        std::map<qint64, QString> out;
        auto reader = fs.openDirectory(dir);
        DirEntry e;
        while (reader && reader->next(e)) {
            if (e.name == u"." || e.name == u"..")
                continue;
            const QString path = dir + u'\\' + e.name;
            if (e.attributes & AttrDirectory)
                out.merge(files(path));
            else
                out[e.size] = path;
        }
        return out;
    }

    // Stands before store because members are built in this order and store takes this folder's
    // path.
    QTemporaryDir state;
    JournalStore store;
    MemoryFileSystem fs;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(13, 14, 15), Qt::UTC)};
};

TEST_F(NestedWindowTest, SwappedParentFoldersKeepTheirSubfoldersAndUndoRestoresAll) {
    for (const char* d : {"10", "10\\s", "9", "9\\s"})
        fs.addDirectory(QStringLiteral("C:\\T\\") + QLatin1String(d));
    // The sizes repeat the names of the parent folders, 10 and 9, so the check below can rebuild a
    // file's old parent path from its tag.
    fs.addFile(QStringLiteral("C:\\T\\10\\s\\who"), AttrArchive, 10);
    fs.addFile(QStringLiteral("C:\\T\\9\\s\\who"), AttrArchive, 9);
    const auto before = files();
    TForm1 f(Services{&fs, &clock, QLocale::c(), false, &store, nullptr});
    f.show();
    test::ModalCloser closer;

    control<QAction>(f, "AlleUnterverzeichnissemarkieren1")->trigger();
    const QStringList selected = f.selection().paths();
    ASSERT_EQ(selected.size(), 4);
    control<QLineEdit>(f, "beispiel")->setText(QStringLiteral("9"));
    f.goClick();
    EXPECT_TRUE(closer.texts.isEmpty()) << closer.texts.join(u'|').toStdString();

    // The i-th entry of the list gets 9 + i; each file stays in its own
    // subfolder, wherever that went.
    std::map<QString, QString> newName;
    // If the list runs 10, 10\s, 9, 9\s, then 10 becomes 9 while the old 9 becomes 11, and file 10
    // is expected at C:\T\9\10\who.
    for (int i = 0; i < selected.size(); ++i)
        newName[selected[i]] = QString::number(9 + i);
    for (const qint64 tag : {9, 10}) {
        const QString parent = QStringLiteral("C:\\T\\%1").arg(tag);
        EXPECT_EQ(files()[tag], QStringLiteral("C:\\T\\") + newName[parent] + u'\\' +
                                    newName[parent + QStringLiteral("\\s")] +
                                    QStringLiteral("\\who"));
    }

    control<QAction>(f, "LetzteAktionrueckgaengigmachen1")->trigger();
    // Comparing the whole map proves that both levels of folders have their old names back.
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(closer.texts.isEmpty()) << closer.texts.join(u'|').toStdString();
}

}  // namespace
}  // namespace nw
