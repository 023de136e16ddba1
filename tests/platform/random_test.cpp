/*
 * Checks a seeded generator purely through the values it returns. Equal seeds must repeat a
 * sequence, draws for a positive bound must stay below it, and counts over many draws must come
 * out roughly even. The seeds are fixed, so the statistical limits do not make a test pass on one
 * run and fail on the next.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace nw {
namespace {

std::vector<std::uint32_t> draws(std::uint32_t seed, std::uint32_t n, int count) {
    Random random(seed);
    std::vector<std::uint32_t> result;
    for (int i = 0; i < count; ++i)
        result.push_back(random.draw(n));
    return result;
}

TEST(Random, TheSeedDecidesTheSequence) {
    EXPECT_EQ(draws(7, 1000, 50), draws(7, 1000, 50));
    EXPECT_NE(draws(7, 1000, 50), draws(8, 1000, 50));
    EXPECT_NE(draws(0, 1000, 50), draws(1, 1000, 50));

    Random random(99);
    // Moves the state on, so the comparison below also shows that setSeed drops draws already
    // made.
    random.draw(10);
    random.setSeed(7);  // starts over
    std::vector<std::uint32_t> again;
    for (int i = 0; i < 50; ++i)
        again.push_back(random.draw(1000));
    EXPECT_EQ(again, draws(7, 1000, 50));
}

TEST(Random, DrawsStayInRange) {
    Random random(12345);
    for (std::uint32_t n : {1u, 2u, 3u, 7u, 10u, 255u, 1000u, 65537u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        for (int i = 0; i < 2000; ++i) {
            const std::uint32_t value = random.draw(n);
            ASSERT_LT(value, n) << "n = " << n;
        }
    }
    // No value lies below 0, so the loop's check cannot cover this bound; the result is 0 by
    // agreement.
    EXPECT_EQ(random.draw(0), 0u);
    EXPECT_EQ(random.draw(1), 0u);
}

TEST(Random, RoughlyUniform) {
    constexpr std::uint32_t buckets = 10;
    constexpr int perBucket = 10000;
    for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
        SCOPED_TRACE(seed);
        Random random(seed);
        std::vector<int> histogram(buckets, 0);
        for (int i = 0; i < int(buckets) * perBucket; ++i)
            ++histogram[random.draw(buckets)];
        for (int count : histogram) {
            // With 10000 expected per bucket, counts from 9001 to 10999 pass.
            EXPECT_GT(count, perBucket * 9 / 10);
            EXPECT_LT(count, perBucket * 11 / 10);
        }
    }
    // Large ranges reach their top half as often as their bottom half.
    Random random(3);
    int high = 0;
    for (int i = 0; i < 10000; ++i)
        high += random.draw(0xFFFFFFFFu) >= 0x80000000u ? 1 : 0;
    EXPECT_GT(high, 4500);
    EXPECT_LT(high, 5500);
}

}  // namespace
}  // namespace nw
