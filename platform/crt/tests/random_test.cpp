/*
 * Checks the generator's range, spread and repeatability. Its state is global, so the tests seed
 * it before drawing.
 */
#include "platform/crt/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<int> Draw(unsigned int seed, int count)
{
    // Reseeding on entry makes each call independent of earlier draws.
    crt::SeedRandom(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(crt::Random());
    }
    return values;
}

TEST(Random, StaysInTheRangeAndCoversIt)
{
    crt::SeedRandom(7);
    int lowest = crt::kRandMax, highest = 0;
    std::set<int> seen;
    for (int i = 0; i < 200000; ++i) {
        const int v = crt::Random();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, crt::kRandMax);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        seen.insert(v);
    }
    EXPECT_LT(lowest, 16);
    EXPECT_GT(highest, crt::kRandMax - 16);
    // 200000 draws over 32768 possible values is about six apiece, so a few values may be missed;
    // the bound leaves room for that.
    EXPECT_GT(seen.size(), 30000u);
}

TEST(Random, SameSeedRepeatsOtherSeedDiffers)
{
    EXPECT_EQ(Draw(12345, 50), Draw(12345, 50));
    EXPECT_NE(Draw(12345, 50), Draw(54321, 50));
}

}  // namespace
