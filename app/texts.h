#pragma once
// Texts the window shows; each one is used in more than one place.
#include "version.h"

#include <QString>

namespace nw::texts {

inline const QString kAppTitleShort = QStringLiteral("Wobs' Namwandel");
inline const QString kAppTitle = QStringLiteral("Wobs' Namwandel " NAMWANDEL_VERSION);
inline const QString kFrameCaptionStart = QStringLiteral("Dateiauswahl:");
inline const QString kFrameCaptionPrefix = QStringLiteral("Dateiauswahl (");
inline const QString kNothingSelected = QStringLiteral("keine Dateien markiert !!!");
inline const QString kParameterMissing = QStringLiteral("Bitte Parameter angeben !!!");
inline const QString kNumeric = QStringLiteral("numerisch");
inline const QString kAlphabetic = QStringLiteral("alphabetisch");
inline const QString kErrorCaption = QStringLiteral("Fehler");

}  // namespace nw::texts
