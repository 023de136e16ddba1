#include "platform/localeformats.h"

#include "common/scopedzone.h"

#include <gtest/gtest.h>
#include <QDateTime>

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

// The zone named is the one in force at the instant itself, not today's,
// and the date has the same four-digit form as everywhere else.
TEST(LocaleFormats, LocalDateTimeNamesTheZoneOfItsOwnDay) {
    const test::ScopedZone berlin("Europe/Berlin");
    const LocaleFormats german(QLocale(QLocale::German, QLocale::Germany));
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
    };
    const struct {
        qint64 instant;
        QString text;
    } cases[] = {
        {utc(2020, 6, 30, 22, 0, 0, 0), u"01.07.2020, 00:00:00 CEST"_s},
        {utc(2020, 1, 14, 23, 0, 0, 0), u"15.01.2020, 00:00:00 CET"_s},
        // The last second before the clocks went forward, then the first after.
        {utc(2021, 3, 28, 0, 59, 59, 0), u"28.03.2021, 01:59:59 CET"_s},
        {utc(2021, 3, 28, 1, 0, 0, 0), u"28.03.2021, 03:00:00 CEST"_s},
        // Before 1970: the second is cut toward the past, not toward zero.
        {utc(1969, 12, 31, 23, 59, 59, 500), u"01.01.1970, 00:59:59 CET"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(german.localDateTime(c.instant), c.text) << c.instant;
    }
}

}  // namespace
}  // namespace nw
