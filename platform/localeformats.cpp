#include "platform/localeformats.h"

namespace nw {

QString LocaleFormats::shortDate(const QDate& date) const {
    return locale_.toString(date, QLocale::ShortFormat);
}

QString LocaleFormats::longTime(const QTime& time) const {
    // The long format may name a time zone ("t"); a time of day has none, so
    // the zone is left out and hours, minutes and seconds remain.
    const QString format = locale_.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (!quoted && c == QLatin1Char('t')) {
            continue;
        }
        withoutZone += c;
    }
    return locale_.toString(time, withoutZone.trimmed());
}

QString LocaleFormats::toUpper(const QString& text) const {
    return locale_.toUpper(text);
}

QString LocaleFormats::toLower(const QString& text) const {
    return locale_.toLower(text);
}

}  // namespace nw
