/*
 * Checks which names isInvalidNewName refuses: empty ones, "." and "..", those with separators or
 * control characters, those too long, and lone surrogates that stand for no byte.
 */
#include "batch/rules/newname.h"

#include "common/texts.h"

#include <gtest/gtest.h>

namespace nw {
namespace {

using test::u;

// Length is measured in UTF-8 bytes, so 128 umlauts are too long while 255 plain letters pass.
TEST(PlanNames, InvalidNameRules) {
    const struct {
        QString name;
        bool invalid;
    } cases[] = {
        {u(""), true},
        {u("."), true},
        {u(".."), true},
        {u("..."), false},
        {u("a\\b"), true},
        {u("a/b"), true},
        {u("a\tb"), true},
        {u("a\x7f"), true},
        {QString(255, u'x'), false},
        {QString(256, u'x'), true},
        {QString(127, u'ä') + u'x', false},  // 255 bytes
        {QString(128, u'ä'), true},          // 256 bytes
        {QString(1, QChar(0xDC81)), false},  // a stray byte from the disk
        {QString(1, QChar(0xD800)), true},   // a lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInvalidNewName(c.name), c.invalid) << c.name.toStdString();
}

}  // namespace
}  // namespace nw
