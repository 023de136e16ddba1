#include "app/translation.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace nw {

bool installQtTranslation(QCoreApplication& app) {
    // The window is German whatever the user's locale, so is what Qt adds.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace nw
