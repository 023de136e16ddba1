#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace nw {

// The user's date and time formats and letter case; tests give a fixed locale.
class LocaleFormats {
  public:
    explicit LocaleFormats(QLocale locale = QLocale::system()) : locale_(std::move(locale)) {}
    const QLocale& locale() const { return locale_; }
    QString shortDate(const QDate& date) const;
    QString longTime(const QTime& time) const;
    QString toUpper(const QString& text) const;
    QString toLower(const QString& text) const;

  private:
    QLocale locale_;
};

}  // namespace nw
