/*
 * Turns dates, times and instants into text in the user's locale. The constructor settles the
 * short date format once: it asks the C library for the locale's format and translates it to Qt's
 * notation, and falls back to Qt's own short format with the year widened when either step gives
 * nothing. An instant is split into local fields by the C library, then formatted by the same date
 * and time methods that serve plain values.
 */
#include "platform/localeformats.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

namespace nw {

namespace {

// Appends literal text to a Qt format: letters are quoted, a quote doubled.
void appendLiteral(QString& format, QChar c) {
    // A bare letter such as d or M would be read by Qt as a date field, hence the quotes.
    if (c == QLatin1Char('\''))
        format += QStringLiteral("''");
    else if (c.isLetter())
        format += QLatin1Char('\'') + c + QLatin1Char('\'');
    else
        format += c;
}

// The C library's date format (D_FMT) of the locale, if it knows the locale.
std::optional<QByteArray> cLibraryDateFormat(const QLocale& locale) {
    // Candidates in order of preference; for de_DE they are de_DE.UTF-8, de_DE.utf8 and de_DE,
    // since systems spell the codeset differently.
    QList<QByteArray> names;
    if (locale == QLocale::system())
        names << QByteArray();  // the environment's own LC_TIME
    const QByteArray name = locale.name().toLatin1();
    names << name + ".UTF-8" << name + ".utf8" << name;
    for (const QByteArray& n : names) {
        locale_t handle = newlocale(LC_TIME_MASK, n.constData(), locale_t(nullptr));
        if (!handle)
            continue;
        // Copied before the handle is freed, because the returned text belongs to the locale
        // object.
        const QByteArray format(nl_langinfo_l(D_FMT, handle));
        freelocale(handle);
        if (!format.isEmpty())
            return format;
    }
    return std::nullopt;
}

}  // namespace

// Translates one conversion at a time: "%d.%m.%Y" becomes "dd.MM.yyyy". One unknown conversion
// rejects the whole format, so the constructor falls back instead of showing a partial date.
std::optional<QString> DateFormatFromStrftime(const QByteArray& format) {
    QString result;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            appendLiteral(result, QLatin1Char(c));
            continue;
        }
        // A lone percent sign at the end has no conversion to translate.
        if (++i == format.size())
            return std::nullopt;
        char conversion = format[i];
        if ((conversion == 'E' || conversion == 'O') && i + 1 < format.size())
            conversion = format[++i];  // alternative forms: the plain one
        switch (conversion) {
            case 'd':
                result += QStringLiteral("dd");
                break;
            case 'e':
                result += QStringLiteral("d");
                break;
            case 'm':
                result += QStringLiteral("MM");
                break;
            case 'y':
            case 'Y':
                result += QStringLiteral("yyyy");
                break;
            case 'b':
            case 'h':
                result += QStringLiteral("MMM");
                break;
            case 'B':
                result += QStringLiteral("MMMM");
                break;
            case 'a':
                result += QStringLiteral("ddd");
                break;
            case 'A':
                result += QStringLiteral("dddd");
                break;
            case 'D':
                result += QStringLiteral("MM/dd/yyyy");
                break;
            case 'F':
                result += QStringLiteral("yyyy-MM-dd");
                break;
            case '%':
                result += QLatin1Char('%');
                break;
            default:
                return std::nullopt;
        }
    }
    // A date without a day or a month is no use as a short date: "%Y" alone gives "yyyy" and is
    // refused here. A missing year is accepted.
    if (!result.contains(QLatin1Char('d')) || !result.contains(QLatin1Char('M')))
        return std::nullopt;
    return result;
}

// Copies quoted text untouched, so a literal y is not taken for a year. A doubled quote flips the
// flag twice and leaves it as it was.
QString WithFourDigitYear(const QString& qtFormat) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < qtFormat.size();) {
        const QChar c = qtFormat[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (quoted || c != QLatin1Char('y')) {
            result += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < qtFormat.size() && qtFormat[i + run] == QLatin1Char('y'))
            ++run;
        // Only a run of exactly two is widened: "dd.MM.yy" becomes "dd.MM.yyyy", while "yyyy"
        // stays as it is.
        result += QString(run == 2 ? 4 : run, QLatin1Char('y'));
        i += run;
    }
    return result;
}

// The parameter has been moved from, so the body reads the locale_ member.
LocaleFormats::LocaleFormats(QLocale locale) : locale_(std::move(locale)) {
    std::optional<QString> format;
    if (const std::optional<QByteArray> c = cLibraryDateFormat(locale_))
        format = DateFormatFromStrftime(*c);
    shortDateFormat_ =
        format ? *format : WithFourDigitYear(locale_.dateFormat(QLocale::ShortFormat));
}

QString LocaleFormats::shortDate(const QDate& date) const {
    return locale_.toString(date, shortDateFormat_);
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
        // Drops every unquoted t, so "tttt" goes as a whole; a t inside quotes is literal text and
        // stays.
        if (!quoted && c == QLatin1Char('t')) {
            continue;
        }
        withoutZone += c;
    }
    // Trimming removes the space the zone leaves behind: "HH:mm:ss t" has become "HH:mm:ss ".
    return locale_.toString(time, withoutZone.trimmed());
}

QString LocaleFormats::localDateTime(qint64 msecsSinceEpochUtc) const {
    // Whole seconds toward the past, so a time before 1970 keeps its second.
    qint64 seconds = msecsSinceEpochUtc / 1000;
    // Division truncates toward zero, so -1 gives 0 seconds and -1 ms; the correction makes that
    // second -1 and 999 ms.
    qint64 msecs = msecsSinceEpochUtc % 1000;
    if (msecs < 0) {
        --seconds;
        msecs += 1000;
    }
    const time_t at = static_cast<time_t>(seconds);
    struct tm fields {};
    // localtime_r is not required to read the time zone setting itself, so it is loaded first.
    tzset();
    // Fails when the year does not fit the fields; the result is then an empty string.
    if (localtime_r(&at, &fields) == nullptr)
        return {};
    // The C fields count years from 1900 and months from 0: 95 and 6 mean July 1995.
    const QDate date(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
    const QTime time(fields.tm_hour, fields.tm_min, fields.tm_sec, int(msecs));
    QString text = shortDate(date) + QStringLiteral(", ") + longTime(time);
    if (fields.tm_zone != nullptr && fields.tm_zone[0] != '\0')
        text += QLatin1Char(' ') + QString::fromLocal8Bit(fields.tm_zone);
    return text;
}

// Follows the case rules of the locale, which can differ from QString's own, as with the Turkish
// i.
QString LocaleFormats::toUpper(const QString& text) const {
    return locale_.toUpper(text);
}

QString LocaleFormats::toLower(const QString& text) const {
    return locale_.toLower(text);
}

}  // namespace nw
