/*
 * Checks the easing curves and the lookup of a curve by its name. One parameterised test runs over
 * a table of curves and compares the ends, the midpoint, the clamping and the parsed name. Two
 * plain tests add the default curve, the refusal of a wrong name and the overshoot of two curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/tween/Ease.h"

namespace engine {
namespace {

struct EaseCase {
    const char* name;
    Ease ease;
    // May lie outside [0, 1]: only the progress is clamped, not the result, so InBack has
    // -0.0876975 here.
    float half;  // value at t = 0.5
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, StartsAtZeroEndsAtOneAndHitsItsMidpoint) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(EvaluateEase(c.ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(EvaluateEase(c.ease, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.half, 1e-4f);
    // Outside [0, 1] the progress is clamped.
    EXPECT_NEAR(EvaluateEase(c.ease, -0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(EvaluateEase(c.ease, 1.5f), 1.0f, 1e-6f);
    for (int i = 0; i <= 100; ++i)
        EXPECT_TRUE(std::isfinite(EvaluateEase(c.ease, i / 100.0f)));
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(ParseEase(c.name, parsed));
    EXPECT_EQ(parsed, c.ease);
}

// The midpoints follow from the formulas: InQuad is 0.5 * 0.5 = 0.25, and an Out curve mirrors its
// In curve, so OutQuad is 1 - 0.25 = 0.75. InOut curves pass through 0.5 by symmetry. The lambda
// names each test after its row, so a row's name must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    AllEases, EaseTable,
    ::testing::Values(
        EaseCase{"Linear", Ease::Linear, 0.5f}, EaseCase{"InSine", Ease::InSine, 0.292893f},
        EaseCase{"OutSine", Ease::OutSine, 0.707107f}, EaseCase{"InOutSine", Ease::InOutSine, 0.5f},
        EaseCase{"InQuad", Ease::InQuad, 0.25f}, EaseCase{"OutQuad", Ease::OutQuad, 0.75f},
        EaseCase{"InOutQuad", Ease::InOutQuad, 0.5f}, EaseCase{"InCubic", Ease::InCubic, 0.125f},
        EaseCase{"OutCubic", Ease::OutCubic, 0.875f},
        EaseCase{"InOutCubic", Ease::InOutCubic, 0.5f}, EaseCase{"InQuart", Ease::InQuart, 0.0625f},
        EaseCase{"OutQuart", Ease::OutQuart, 0.9375f},
        EaseCase{"InOutQuart", Ease::InOutQuart, 0.5f},
        EaseCase{"InQuint", Ease::InQuint, 0.03125f},
        EaseCase{"OutQuint", Ease::OutQuint, 0.96875f},
        EaseCase{"InOutQuint", Ease::InOutQuint, 0.5f}, EaseCase{"InExpo", Ease::InExpo, 0.03125f},
        EaseCase{"OutExpo", Ease::OutExpo, 0.96875f}, EaseCase{"InOutExpo", Ease::InOutExpo, 0.5f},
        EaseCase{"InCirc", Ease::InCirc, 0.133975f}, EaseCase{"OutCirc", Ease::OutCirc, 0.866025f},
        EaseCase{"InOutCirc", Ease::InOutCirc, 0.5f}, EaseCase{"InBack", Ease::InBack, -0.0876975f},
        EaseCase{"OutBack", Ease::OutBack, 1.0876975f},
        EaseCase{"InOutBack", Ease::InOutBack, 0.5f},
        EaseCase{"InElastic", Ease::InElastic, -0.015625f},
        EaseCase{"OutElastic", Ease::OutElastic, 1.015625f},
        EaseCase{"InOutElastic", Ease::InOutElastic, 0.5f},
        EaseCase{"InBounce", Ease::InBounce, 0.234375f},
        EaseCase{"OutBounce", Ease::OutBounce, 0.765625f},
        EaseCase{"InOutBounce", Ease::InOutBounce, 0.5f}),
    [](const ::testing::TestParamInfo<EaseCase>& param) { return std::string(param.param.name); });

TEST(Ease, DefaultIsOutQuadAndUnknownNamesAreRefused) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    // Starts at a value that is neither the default nor the near match, so a write by the refused
    // parse would show.
    Ease e = Ease::InBack;
    EXPECT_FALSE(ParseEase("outquad", e));
    EXPECT_EQ(e, Ease::InBack);
}

TEST(Ease, BackAndElasticOvershootBetweenTheEnds) {
    // Starting from the ends of the normal range, only values outside it can move these.
    float lowest = 0, highest = 1;
    for (int i = 0; i <= 100; ++i) {
        lowest = std::min(lowest, EvaluateEase(Ease::InBack, i / 100.0f));
        highest = std::max(highest, EvaluateEase(Ease::OutElastic, i / 100.0f));
    }
    // InBack is about -0.0877 at its midpoint, so the scan has to find the deeper dip before it.
    EXPECT_LT(lowest, -0.09f);
    EXPECT_GT(highest, 1.1f);
}

}  // namespace
}  // namespace engine
