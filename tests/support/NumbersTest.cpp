// Money texts, big numbers with units, and Bezier samples in single precision.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "support/Bezeir.h"
#include "support/BigNumber.h"
#include "support/FloatExtensions.h"

namespace racer {
namespace {

// The table pins where grouping ends: 2099999999 still gets commas, while 2100000000 and its
// negative come out as plain digits. The smallest int belongs here because its magnitude does not
// fit in an int. Negative values must not get a comma right after the sign, as -123456 shows.
TEST(FormatMoney, GroupsOfThreeFromTheRight) {
    const struct {
        int n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {1234567, "1,234,567"},
        {-123456, "-123,456"},
        {-12, "-12"},
        {100000, "100,000"},
        {2099999999, "2,099,999,999"},
        {2100000000, "2100000000"},
        {-2100000000, "-2100000000"},
        {std::numeric_limits<int>::min(), "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatExtensions::FormatMoney(c.n, 3), c.text) << c.n;
    EXPECT_EQ(FloatExtensions::FormatMoney(1234567, 4), "1,234,567");  // the width is always 3
}

// Unit 0 prints any mantissa, even 0. With a higher unit, a mantissa whose magnitude is under 1000
// gives an empty text: 5 and -999 vanish, while -1000 prints as "-1,000".
TEST(BigNumber, TextDependsOnTheUnitAndTheMantissa) {
    const struct {
        int number, uints;
        const char* text;
    } cases[] = {
        {1500, 1, "1,500"}, {5, 1, ""},           {5, 0, "5"},
        {-999, 2, ""},      {-1000, 2, "-1,000"}, {0, 0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BigNumber(c.number, c.uints, 1000).ToString(), c.text) << c.number;
}

TEST(BigNumber, BalancingMovesUpUnitsUntilBelowTheLimit) {
    // 1234567 becomes 1234 and then 1, two units up. The digits dropped on the way are lost, so
    // balancing is not reversible.
    BigNumber big(1234567, 0, 1000);
    big.BlanceUints();
    EXPECT_EQ(big.number(), 1);
    EXPECT_EQ(big.uints(), 2);
    EXPECT_EQ(big.GetUintStr(), "M");
    // -2500000 goes through -2500 to -2: the division truncates toward zero instead of rounding
    // down to -3.
    BigNumber negative(-2500000, 0, 1000);
    negative.BlanceUints();
    EXPECT_EQ(negative.number(), -2);
    EXPECT_EQ(negative.GetUintStr(), "M");
    // A unit index past the known names yields an empty text, not a failure.
    BigNumber beyond(7, 9, 1000);
    EXPECT_EQ(beyond.GetUintStr(), "");
    // A limit of 0 once looped for ever; it now stops when the mantissa reaches 0.
    BigNumber zeroLimit(1500, 0, 0);
    // 1500 becomes 1 and then 0, hence two units up with nothing left in the mantissa.
    zeroLimit.BlanceUints();
    EXPECT_EQ(zeroLimit.number(), 0);
    EXPECT_EQ(zeroLimit.uints(), 2);
}

TEST(Bezeir, ThreePointsAtQuarterStepsLieInThePlaneAtHalfHeight) {
    // The heights 7, -3 and 1 are chosen to differ from 0.5, which shows that the input y is
    // ignored. For x the curve gives 2t and for z 4t(1 - t): at t = 0.25 that is 0.5 and 0.75.
    const std::array<engine::Vector3, 3> points{engine::Vector3(0, 7, 0), engine::Vector3(1, -3, 2),
                                                engine::Vector3(2, 1, 0)};
    const std::vector<engine::Vector3> curve = Bezeir::draw_bezier_curves(points, 3, 0.25f);
    const std::array<engine::Vector3, 5> expected{
        engine::Vector3(0, 0.5f, 0), engine::Vector3(0.5f, 0.5f, 0.75f),
        engine::Vector3(1, 0.5f, 1), engine::Vector3(1.5f, 0.5f, 0.75f),
        engine::Vector3(2, 0.5f, 0)};
    ASSERT_EQ(curve.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(curve[i], expected[i]) << i;
}

TEST(Bezeir, TIsSummedStepByStep) {
    // 0.1f added ten times passes 1 (1.0000001), so t = 1 is not sampled.
    const std::array<engine::Vector3, 2> points{engine::Vector3(0, 0, 0),
                                                engine::Vector3(10, 0, 0)};
    const std::vector<engine::Vector3> curve = Bezeir::draw_bezier_curves(points, 2, 0.1f);
    ASSERT_EQ(curve.size(), 10u);
    // The expected t is built by the same repeated single precision addition, because the exact
    // comparison below would not tolerate the different rounding of a directly computed 0.9.
    float t = 0;
    for (int i = 0; i < 9; ++i)
        t += 0.1f;
    EXPECT_EQ(curve.back().x, 10 * t);
}

TEST(Bezeir, SingleOrDegenerateInputGivesOnePoint) {
    const std::array<engine::Vector3, 1> one{engine::Vector3(4, 9, -2)};
    const std::vector<engine::Vector3> curve = Bezeir::draw_bezier_curves(one, 1, 0.25f);
    // One control point gives one sample, not one for each step of t, and its height is still
    // replaced by 0.5.
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0], engine::Vector3(4, 0.5f, -2));
    const std::array<engine::Vector3, 2> two{engine::Vector3(0, 0, 0), engine::Vector3(1, 0, 1)};
    EXPECT_EQ(Bezeir::draw_bezier_curves(two, 2, 0).size(), 1u);     // a step of 0 never advances
    EXPECT_EQ(Bezeir::draw_bezier_curves(two, 5, 0.5f).size(), 3u);  // count beyond the points
}

// The entry for 60 over 30 fits in 64 bits although 60! does not, so a version built on factorials
// would fail it. Choosing more than there are, as in 3 over 4, gives 0.
TEST(Bezeir, CombinationsComeFromPascalsTriangle) {
    const struct {
        int n, k;
        std::uint64_t c;
    } cases[] = {{0, 0, 1},
                 {1, 0, 1},
                 {1, 1, 1},
                 {4, 2, 6},
                 {5, 2, 10},
                 {10, 3, 120},
                 {60, 30, 118264581564861424ull},
                 {3, 4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Bezeir::calc_combination_number(c.n, c.k), c.c) << c.n << " " << c.k;
}

}  // namespace
}  // namespace racer
