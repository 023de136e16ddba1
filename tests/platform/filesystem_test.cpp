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

// A list of many names, some longer than a block of the list, written
// both ways (a reader's room taken only in part), gives back every name and
// identity in order.
TEST(NameListTest, KeepsEveryNameAcrossItsBlocks) {
    std::vector<QString> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back(u"Bild %1 äöü.jpg"_s.arg(i));
    names.insert(names.begin() + 7000, QString(40000, u'x'));
    names.insert(names.begin() + 7001, QString());
    names.push_back(QString(70000, u'y'));
    NameList list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i % 2 == 0) {
            list.append(names[i], quint64(i) * 3);
            continue;
        }
        char16_t* out = list.prepare(size_t(names[i].size()) + 10);
        std::copy(names[i].utf16(), names[i].utf16() + names[i].size(), out);
        list.commit(size_t(names[i].size()), quint64(i) * 3);
    }
    ASSERT_EQ(list.size(), names.size());
    size_t i = 0;
    for (const NamedEntry e : list) {
        ASSERT_EQ(e.name, names[i]) << i;
        ASSERT_EQ(e.id, quint64(i) * 3) << i;
        ++i;
    }
    EXPECT_EQ(i, names.size());
    const NameList moved = std::move(list);
    EXPECT_EQ(moved.name(7000), names[7000]);
    EXPECT_EQ(moved.name(names.size() - 1), names.back());
}

}  // namespace
}  // namespace nw
