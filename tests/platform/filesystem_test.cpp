#include "platform/filesystem.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

TEST(WinPath, RenameMustStayInItsDirectory) {
    const struct {
        QString oldPath;
        QString newPath;
        bool stays;
    } cases[] = {
        {u"C:\\d\\a.txt"_s, u"C:\\d\\b.txt"_s, true},
        {u"C:\\d\\a.txt"_s, u"C:\\d\\A.TXT"_s, true},
        {u"C:\\a.txt"_s, u"C:\\b.txt"_s, true},
        {u"C:\\d\\a.txt"_s, u"C:\\e\\a.txt"_s, false},     // another directory
        {u"C:\\d\\a.txt"_s, u"C:\\d\\x\\a.txt"_s, false},  // a backslash in the new name
        {u"C:\\d\\a.txt"_s, u"C:\\d\\x/a.txt"_s, false},   // a slash in the new name
        {u"C:\\d\\a.txt"_s, u"C:\\d\\.."_s, false},
        {u"C:\\d\\a.txt"_s, u"C:\\d\\."_s, false},
        {u"C:\\d\\a.txt"_s, u"C:\\d\\"_s, false},       // empty new name
        {u"C:\\d\\"_s, u"C:\\d\\b"_s, false},           // empty old name
        {u"C:\\d\\a.txt"_s, u"c:\\d\\b.txt"_s, false},  // directory text differs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.oldPath + u" -> "_s + c.newPath).toStdString());
        EXPECT_EQ(renameStaysInDirectory(c.oldPath, c.newPath), c.stays);
    }
}

}  // namespace
}  // namespace nw
