#include "platform/stringpool.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace nw {
namespace {

TEST(StringPool, StringsAreTheirPiecesAndOutliveThePool) {
    QStringList made;
    const QString longName(5000, QLatin1Char('x'));
    {
        StringPool pool;
        // Enough strings to fill several blocks, an empty one and a long one.
        for (int i = 0; i < 20000; ++i)
            made.append(pool.make({u"C:\\Fotos", u"\\", QString::number(i)}));
        made.append(pool.make(QStringView()));
        made.append(pool.make({u"C:\\", longName}));
    }
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(made[i], QStringLiteral("C:\\Fotos\\") + QString::number(i));
        // Read as a C string, each ends where it should.
        ASSERT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(made[i].utf16())), made[i]);
    }
    EXPECT_TRUE(made[20000].isEmpty());
    EXPECT_EQ(made[20001], QStringLiteral("C:\\") + longName);
}

TEST(StringPool, WritingToAStringLeavesItsNeighboursAlone) {
    StringPool pool;
    QString a = pool.make(u"abc");
    const QString b = pool.make(u"def");
    a.append(u"XYZ");  // would overrun b if the block were written in place
    a[0] = u'Q';
    EXPECT_EQ(a, QStringLiteral("QbcXYZ"));
    EXPECT_EQ(b, QStringLiteral("def"));
    QString c = pool.make(u"ghi");
    c.clear();
    EXPECT_EQ(pool.make(u"jkl"), QStringLiteral("jkl"));
}

TEST(StringPool, TheLastStringOfABlockGrowsSafely) {
    QString last;
    {
        StringPool pool;
        last = pool.make(u"first");
        const QString gone = pool.make(u"second");
    }
    // Now the only holder of its block: it may grow where it stands.
    last.append(QString(100000, QLatin1Char('y')));
    EXPECT_EQ(last.left(5), QStringLiteral("first"));
    EXPECT_EQ(last.size(), 100005);
    EXPECT_EQ(last.count(QLatin1Char('y')), 100000);
}

}  // namespace
}  // namespace nw
