#pragma once
// Qt's own texts (standard buttons, the text fields' context menus) in the
// window's language.
#include <QCoreApplication>

namespace nw {

// Loads Qt's German translation into the application. False when it is not
// installed; Qt's texts then stay English.
bool installQtTranslation(QCoreApplication& app);

}  // namespace nw
