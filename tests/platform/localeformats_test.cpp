#include "platform/localeformats.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

TEST(LocaleFormats, StrftimeDateFormatsBecomeQtFormatsWithFourDigitYears) {
    const struct {
        QByteArray c;
        std::optional<QString> qt;
    } cases[] = {
        {"%d.%m.%Y", u"dd.MM.yyyy"_s},
        {"%d.%m.%y", u"dd.MM.yyyy"_s},
        {"%m/%d/%y", u"MM/dd/yyyy"_s},
        {"%Y-%m-%d", u"yyyy-MM-dd"_s},
        {"%F", u"yyyy-MM-dd"_s},
        {"%D", u"MM/dd/yyyy"_s},
        {"%e. %B %Y", u"d. MMMM yyyy"_s},
        {"%Od/%Om/%Ey", u"dd/MM/yyyy"_s},
        {"%d de %m", u"dd 'd''e' MM"_s},  // letters are quoted
        {"%d.%m.%Y %H", std::nullopt},    // a time has no place in a date
        {"%Y", std::nullopt},             // no day and month
        {"%d.%m.%", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c.toStdString());
        EXPECT_EQ(DateFormatFromStrftime(c.c), c.qt);
    }
}

TEST(LocaleFormats, TwoDigitYearsAreWidened) {
    EXPECT_EQ(WithFourDigitYear(u"dd.MM.yy"_s), u"dd.MM.yyyy"_s);
    EXPECT_EQ(WithFourDigitYear(u"d/M/yy"_s), u"d/M/yyyy"_s);
    EXPECT_EQ(WithFourDigitYear(u"yyyy-MM-dd"_s), u"yyyy-MM-dd"_s);
    EXPECT_EQ(WithFourDigitYear(u"dd 'yy' MM yy"_s), u"dd 'yy' MM yyyy"_s);  // quoted text stays
}

// Whether or not the C library knows German, the short date has four digits
// and reads 24.12.2003, and it reads back to the same day.
TEST(LocaleFormats, ShortDatesCarryTheWholeYear) {
    const LocaleFormats german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.shortDateFormat(), u"dd.MM.yyyy"_s);
    EXPECT_EQ(german.shortDate(QDate(2003, 12, 24)), u"24.12.2003"_s);
    EXPECT_EQ(german.shortDate(QDate(1995, 5, 17)), u"17.05.1995"_s);

    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::French, QLocale::France), QLocale::system()}) {
        SCOPED_TRACE(locale.name().toStdString());
        const LocaleFormats formats(locale);
        EXPECT_TRUE(formats.shortDateFormat().contains(u"yyyy"_s))
            << formats.shortDateFormat().toStdString();
        const QDate date(1995, 5, 17);
        EXPECT_EQ(locale.toDate(formats.shortDate(date), formats.shortDateFormat()), date);
    }
}

}  // namespace
}  // namespace nw
