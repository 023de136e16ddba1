#include "app/formfixture.h"
#include "app/modalcloser.h"

#include <QClipboard>
#include <QMenuBar>
#include <QTest>

namespace nw {
namespace {

using test::FormTest;
using test::ModalCloser;

class WindowTest : public FormTest {
  protected:
    void SetUp() override {
        TForm1& f = form();
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
};

TEST_F(WindowTest, MenuCaptionsAndShortcuts) {
    TForm1& f = form();
    QStringList menus;
    for (QAction* a : f.menuBar()->actions()) {
        menus << a->text();
    }
    EXPECT_EQ(menus, (QStringList{"Einstellunge", "Extras"}));
    QStringList items;
    for (QMenu* menu : {f.Einstellunge1, f.Extras1}) {
        for (QAction* a : menu->actions()) {
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
    }
    EXPECT_EQ(items, (QStringList{"Versteckte Dateien anzeigen", "Verzeichnisse anzeigen",
                                  "Alle Unterverzeichnisse markieren",
                                  "Alle Dateien in allen Unterverzeichnissen markieren", "-",
                                  "Datei- und Verzeichnisstruktur in Zwischenablage kopieren (mit "
                                  "Dateinamenserweiterung)",
                                  "Datei- und Verzeichnisstruktur in Zwischenablage kopieren (ohne "
                                  "Dateinamenserweiterung)"}));
    EXPECT_FALSE(f.verstecktedateienanzeigen->isChecked());
    EXPECT_FALSE(f.verzeichnisseanzeigen->isChecked());
    EXPECT_EQ(f.DateiundVerzeichnisstrukturinZwischenablagekopieren1->shortcut(),
              QKeySequence(Qt::Key_F2));
    EXPECT_EQ(f.Datei1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(f.SpeedButton2->toolTip(), QStringLiteral("Änderungen anwenden"));
    EXPECT_EQ(f.SpeedButton1->toolTip(), QStringLiteral("Programm beenden"));
}

TEST_F(WindowTest, ListingKeysWorkOnEveryTab) {
    TForm1& f = form();
    fs.addFile(QStringLiteral("C:\\F\\brief.txt"));
    fs.addDirectory(QStringLiteral("C:\\F\\Bilder"));
    struct Case {
        QWidget* tab;
        QWidget* focus;
        Qt::Key key;
        const char* firstFileLine;
    };
    const Case cases[] = {
        {f.naenderung, f.zusatz, Qt::Key_F2, "brief.txt"},
        {f.daenderung, f.DateTimePicker1, Qt::Key_F3, "brief"},
        {f.modifikationen, f.modausdr1, Qt::Key_F2, "brief.txt"},
    };
    for (const Case& c : cases) {
        f.Register2->setCurrentWidget(c.tab);
        c.focus->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
        f.sbar->setPanelText(0, QString());
        QTest::keyClick(QApplication::focusWidget(), c.key);
        const QString text = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("[Bilder]\r\n") +
                                    QString::fromUtf8(c.firstFileLine) +
                                    QStringLiteral("\r\n\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" Uhr, gemacht mit Wobs' Namwandel 0.2.3")));
        EXPECT_EQ(text, f.Memo1);
        EXPECT_EQ(f.sbar->panelText(0),
                  QStringLiteral("Der Inhalt des gewählten Verzeichnisses wurde als ASCII-Text "
                                 "in die Zwischenablage kopiert!!!"));
    }
}

TEST_F(WindowTest, UnreadableDirectoryLeavesClipboardAndStatus) {
    TForm1& f = form();
    fs.setUnreadable(QStringLiteral("C:\\F"));
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
    f.sbar->setPanelText(0, QStringLiteral("vorher"));
    ModalCloser closer;
    f.Datei1Click();
    EXPECT_EQ(closer.texts, QStringList{"Das Verzeichnis C:\\F kann nicht gelesen werden."});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alt"));
    EXPECT_EQ(f.sbar->panelText(0), QStringLiteral("vorher"));
}

}  // namespace
}  // namespace nw
