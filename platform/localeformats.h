#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

namespace nw {

// The user's date and time formats and letter case; tests give a fixed locale.
class LocaleFormats {
  public:
    explicit LocaleFormats(QLocale locale = QLocale::system());
    const QLocale& locale() const { return locale_; }
    // The short date format as a Qt format, always with a four-digit year:
    // the C library's date format of the locale where it has one (dd.MM.yyyy
    // for German), otherwise the locale's short format with a two-digit year
    // widened. Two digits would make a typed 95 the year 2095.
    const QString& shortDateFormat() const { return shortDateFormat_; }
    QString shortDate(const QDate& date) const;
    QString longTime(const QTime& time) const;
    // An instant as local date and time in the two forms above, followed by
    // the abbreviation of the zone in force at that instant ("CEST" in a
    // German July), as the C library's local time gives it.
    QString localDateTime(qint64 msecsSinceEpochUtc) const;
    QString toUpper(const QString& text) const;
    QString toLower(const QString& text) const;

  private:
    QLocale locale_;
    QString shortDateFormat_;
};

// A strftime date format as a Qt date format, a year always with four
// digits; nullopt when it holds a conversion without a Qt counterpart.
std::optional<QString> DateFormatFromStrftime(const QByteArray& format);

// The format with every two-digit year ("yy") made four digits.
QString WithFourDigitYear(const QString& qtFormat);

}  // namespace nw
