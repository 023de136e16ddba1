#include "batch/plan/namekeys.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace nw {
namespace {

// The first position of the same (folder, name), found with a plain map.
std::vector<quint32> expectedFirst(const std::vector<std::pair<quint32, QString>>& names) {
    std::map<std::pair<quint32, QString>, quint32> seen;
    std::vector<quint32> out;
    for (quint32 i = 0; i < names.size(); ++i)
        out.push_back(seen.emplace(names[i], i).first->second);
    return out;
}

std::vector<quint32> firstOf(const std::vector<std::pair<quint32, QString>>& names,
                             bool sameHashForAll, size_t distinctFrom) {
    std::vector<quint64> hashes;
    for (const auto& [folder, name] : names)
        hashes.push_back(sameHashForAll ? 42 : hashName(name, folder));
    return firstOfSameName(
        std::move(hashes),
        [&](size_t i) {
            return NameAt{names[i].second, names[i].first};
        },
        distinctFrom, [](size_t) {});
}

// Equal names are found across folders kept apart, in one piece and in
// many, and where every hash is the same (different names never match);
// the same with a tail of names that differ from each other (as a folder's
// list does), some of them equal to names before it.
TEST(NameKeys, FirstOfSameName) {
    std::mt19937 gen(5);
    const char* pieces[] = {"a", "b", "ä", "Ab", ".", "x1"};
    auto randomName = [&] {
        QString name;
        const int len = 1 + int(gen() % 3);
        for (int k = 0; k < len; ++k)
            name += QString::fromUtf8(pieces[gen() % std::size(pieces)]);
        return std::pair(quint32(gen() % 3), name);
    };
    for (size_t count : {size_t(7), size_t(300), size_t(5000)}) {
        std::vector<std::pair<quint32, QString>> names;
        for (size_t i = 0; i < count; ++i)
            names.push_back(randomName());
        std::set<std::pair<quint32, QString>> distinct;
        for (size_t i = 0; i < count; ++i)
            distinct.insert(randomName());
        std::vector<std::pair<quint32, QString>> tail(distinct.begin(), distinct.end());
        std::shuffle(tail.begin(), tail.end(), gen);
        std::vector<std::pair<quint32, QString>> withTail = names;
        withTail.insert(withTail.end(), tail.begin(), tail.end());

        const std::vector<quint32> expected = expectedFirst(names);
        const std::vector<quint32> expectedWithTail = expectedFirst(withTail);
        for (const bool sameHash : {false, true}) {
            if (sameHash && count > 300)
                continue;
            EXPECT_EQ(firstOf(names, sameHash, names.size()), expected) << count << sameHash;
            EXPECT_EQ(firstOf(withTail, sameHash, names.size()), expectedWithTail)
                << count << sameHash;
        }
    }
}

}  // namespace
}  // namespace nw
