#include "platform/localeformats.h"

namespace nw {

QString LocaleFormats::shortDate(const QDate& date) const {
    return locale_.toString(date, QLocale::ShortFormat);
}

QString LocaleFormats::longTime(const QTime& time) const {
    return locale_.toString(time, QLocale::LongFormat);
}

QString LocaleFormats::toUpper(const QString& text) const {
    return locale_.toUpper(text);
}

QString LocaleFormats::toLower(const QString& text) const {
    return locale_.toLower(text);
}

}  // namespace nw
