// Weighted picks and 0..255 colours.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "CoreWorld.h"
#include "support/Util.h"

namespace racer::test {
namespace {

std::vector<int> Histogram(std::span<const float> weights, int draws) {
    // The extra slot catches an index equal to the number of weights, so such a result shows up in
    // the counts and does not write past the end.
    std::vector<int> counts(weights.size() + 1, 0);
    for (int i = 0; i < draws; ++i)
        ++counts[static_cast<std::size_t>(Util::getRandomItemId(weights))];
    return counts;
}

TEST(Util, WeightedPickFollowsTheWeights) {
    CoreWorld world;
    constexpr int kDraws = 8000;
    {
        const std::array<float, 3> weights{0, 1, 0};
        EXPECT_EQ(Histogram(weights, 500)[1], 500);
    }
    {
        const std::array<float, 2> weights{1, 3};
        const std::vector<int> counts = Histogram(weights, kDraws);
        // With weights 1 and 3 the second share is 3 / 4. Over 8000 draws its standard deviation
        // is about 0.005, so 0.03 leaves room for roughly six of them and chance failures are very
        // rare.
        EXPECT_NEAR(counts[1] / double(kDraws), 0.75, 0.03);
        // Both counts must add up to all draws, so the spare slot stayed empty.
        EXPECT_EQ(counts[0] + counts[1], kDraws);
    }
    {
        // Zero weights in between are skipped, never picked.
        const std::array<float, 4> weights{2, 0, 0, 2};
        const std::vector<int> counts = Histogram(weights, kDraws);
        EXPECT_EQ(counts[1] + counts[2], 0);
        EXPECT_NEAR(counts[0] / double(kDraws), 0.5, 0.03);
    }
}

TEST(Util, WeightedPickWithoutWeightsIsZero) {
    CoreWorld world;
    // No weights at all and weights that sum to zero both give index 0, so a caller with an empty
    // list must not use the result as an index.
    EXPECT_EQ(Util::getRandomItemId({}), 0);
    const std::array<float, 3> zeros{0, 0, 0};
    EXPECT_EQ(Histogram(zeros, 100)[0], 100);
}

TEST(Util, Color01DividesEachChannelBy255) {
    const engine::Color c = Util::Color01(255, 128, 0, 255);
    EXPECT_EQ(c, engine::Color(1, 128 / 255.0f, 0, 1));
}

}  // namespace
}  // namespace racer::test
