/*
 * Installs Qt's German texts into the test application and checks two places where Qt supplies the
 * wording itself: message box buttons and the context menu of a text field.
 */
#include "app/translation.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

namespace nw {
namespace {

// Qt's German translation for the length of a test, whatever the locale
// the tests run in (they run in C).
class QtTranslationTest : public ::testing::Test {
  protected:
    // A failed installation is fatal and skips the test body, which could only compare
    // untranslated texts.
    void SetUp() override { ASSERT_TRUE(installQtTranslation(*qApp)); }
    // Finds the translators as children of the application and takes them out again, because qApp
    // outlives the test and later ones would otherwise see German texts.
    void TearDown() override {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

TEST_F(QtTranslationTest, StandardButtonsAreGerman) {
    // Built after SetUp has installed the translation; the box is never shown.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Wobs' Namwandel 0.2.3"),
                    QStringLiteral("Die letzte Aktion wurde nicht beendet. Rückgängig machen?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QMessageBox::Yes, "&Ja"},
        {QMessageBox::No, "&Nein"},
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Abbrechen"},
    };
    for (const auto& [button, text] : cases) {
        // button() gives null for a button the box lacks, so this guards the next line.
        ASSERT_NE(box.button(button), nullptr);
        EXPECT_EQ(box.button(button)->text(), QString::fromUtf8(text));
    }
}

TEST_F(QtTranslationTest, TextFieldContextMenuIsGerman) {
    QLineEdit field(QStringLiteral("Urlaub"));
    // The caller owns the menu Qt returns.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Qt may append the shortcut after a tab; only the label before it is compared.
            texts << action->text().split(QLatin1Char('\t')).first();
        }
    }
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("&Rückgängig"), QStringLiteral("Wieder&herstellen"),
                           QStringLiteral("&Ausschneiden"), QStringLiteral("&Kopieren"),
                           QStringLiteral("Einf&ügen"), QStringLiteral("Löschen"),
                           QStringLiteral("Alles auswählen")}))
        << texts.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
}  // namespace nw
