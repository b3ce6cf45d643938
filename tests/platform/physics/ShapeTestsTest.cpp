// The exact shape tests' shorter ways: each must give the answer of the general test it stands in
// for, on the boundaries and with values that are not finite too.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/physics/ShapeTests.h"

using engine::Quaternion;
using engine::Vector3;
using engine::detail::BoxesOverlap;
using engine::detail::ClosestOnCapsule;
using engine::detail::RayCapsule;
using engine::detail::UnturnedBoxesOverlap;

namespace physicstest {
namespace {

// Serves both as a test value and as the direction handed to std::nextafter, where it means one
// float step upwards.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Checks the shortcut in two ways: a table of named cases with written-out answers, then 20000
// random pairs for which the full test, given no rotation, is the only reference.
TEST(ShapeTestsTest, UnturnedBoxesOverlapAnswersAsTheFullTest) {
    // The scalar part w comes first, so this is no turn at all.
    const Quaternion identity(1, 0, 0, 0);
    struct Case {
        const char* what;
        Vector3 center, half, aabbCenter, aabbHalf;
        bool expected;
    };
    // Touching counts as apart. With halves of 1 and 1 the reach is 2, so a centre at 2 gives
    // false and one at 1.999 gives true. An infinite centre is expected to miss, a NaN centre to
    // overlap.
    const Case cases[] = {
        {"apart", Vector3(3, 0, 0), Vector3(1), Vector3(0), Vector3(1), false},
        {"faces touching", Vector3(2, 0, 0), Vector3(1), Vector3(0), Vector3(1), false},
        {"just inside", Vector3(1.999f, 0.5f, -0.5f), Vector3(1), Vector3(0), Vector3(1), true},
        {"edges touching", Vector3(2, 2, 0), Vector3(1), Vector3(0), Vector3(1), false},
        {"corners touching", Vector3(2, 2, 2), Vector3(1), Vector3(0), Vector3(1), false},
        {"same place", Vector3(5), Vector3(1, 2, 3), Vector3(5), Vector3(1e-5f), true},
        {"box of no size inside", Vector3(0.5f), Vector3(0), Vector3(0), Vector3(1), true},
        {"box of no size on a face", Vector3(1, 0, 0), Vector3(0), Vector3(0), Vector3(1), false},
        {"negative zeros", Vector3(-0.0f), Vector3(-0.0f, 1, 1), Vector3(0), Vector3(1), true},
        {"far away, overlapping", Vector3(-9000.25f, 3, 7000.5f), Vector3(3.3f, 0.7f, 1.1f),
         Vector3(-9001, 3.5f, 7000), Vector3(1, 0.25f, 1), true},
        // Where the face tests alone do not decide it: the full test's own answer.
        {"probe too thin", Vector3(0.5f, 0, 0), Vector3(1), Vector3(0), Vector3(1, 1e-38f, 1),
         true},
        {"probe of no size", Vector3(0.5f, 0, 0), Vector3(1), Vector3(0), Vector3(0), true},
        {"box inverted", Vector3(0), Vector3(-1, 1, 1), Vector3(0), Vector3(0.5f), false},
        {"box infinite", Vector3(0), Vector3(kInf, 1, 1), Vector3(0), Vector3(0.5f), true},
        {"centre infinite", Vector3(kInf, 0, 0), Vector3(1), Vector3(0), Vector3(1), false},
        {"centre NaN", Vector3(0, kNaN, 0), Vector3(1), Vector3(0), Vector3(1), true},
    };
    for (const Case& c : cases) {
        // The full test is held to the table first and the shortcut to the full test after it, so
        // a failure shows which of the two changed its answer.
        const bool full = BoxesOverlap(c.center, identity, c.half, c.aabbCenter, c.aabbHalf);
        EXPECT_EQ(full, c.expected) << c.what;
        EXPECT_EQ(UnturnedBoxesOverlap(c.center, c.half, c.aabbCenter, c.aabbHalf), full) << c.what;
    }

    // Offsets on, just inside and just outside the sum of the halves, along every axis at once.
    std::mt19937 random(7);
    // The sizes run from nothing to 1e20, whose square no longer fits a float; beside it, centres
    // within 100 of the origin vanish in rounding.
    const std::vector<float> halves = {0.0f, 1e-5f, 0.25f, 1.0f, 3.3f, 1000.5f, 1e20f};
    // Every draw comes from the one seeded generator, so adding or reordering draws changes all
    // the pairs that follow.
    const auto pick = [&](const std::vector<float>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    int overlapping = 0;
    for (int i = 0; i < 20000; ++i) {
        Vector3 half, aabbHalf, aabbCenter, center;
        for (int axis = 0; axis < 3; ++axis) {
            half[axis] = pick(halves);
            // The probe never gets thinner than 1e-5; thinner ones are left to the table above. It
            // also keeps the reach above zero, so a step towards zero below really goes inwards.
            aabbHalf[axis] = std::max(pick(halves), 1e-5f);
            aabbCenter[axis] = std::uniform_real_distribution<float>(-100, 100)(random);
            const float reach = half[axis] + aabbHalf[axis];
            const float side = random() % 2 ? 1.0f : -1.0f;
            // Up to 1.2 times the reach, so about five in six of these offsets fall within it on
            // this axis.
            float offset = side * reach * std::uniform_real_distribution<float>(0, 1.2f)(random);
            // Three draws in four replace that offset with one exactly at the reach or one float
            // step to either side.
            switch (random() % 4) {
                case 0:
                    offset = side * reach;
                    break;
                case 1:
                    offset = std::nextafter(side * reach, 0.0f);
                    break;
                case 2:
                    // Multiplying by the side makes the step go outwards for negative offsets too.
                    offset = std::nextafter(side * reach, side * kInf);
                    break;
                default:
                    break;
            }
            // This sum rounds: near 90 a single step on an offset of 0.25 is lost. The case drawn
            // therefore doesn't settle the answer, and the full test is asked instead.
            center[axis] = aabbCenter[axis] + offset;
        }
        const bool full = BoxesOverlap(center, identity, half, aabbCenter, aabbHalf);
        overlapping += full ? 1 : 0;
        // Stops at the first mismatch and prints both boxes.
        ASSERT_EQ(UnturnedBoxesOverlap(center, half, aabbCenter, aabbHalf), full)
            << "box at (" << center.x << ", " << center.y << ", " << center.z << ") half ("
            << half.x << ", " << half.y << ", " << half.z << ") against (" << aabbCenter.x << ", "
            << aabbCenter.y << ", " << aabbCenter.z << ") half (" << aabbHalf.x << ", "
            << aabbHalf.y << ", " << aabbHalf.z << ")";
    }
    // Guards the sweep itself: at least a twentieth of the pairs must fall on either side, or the
    // agreement would show little.
    EXPECT_GT(overlapping, 1000);
    EXPECT_LT(overlapping, 19000);
}

TEST(ShapeTestsTest, RaysFromInsideACapsuleMissItAndRaysFromOutsideHit) {
    // Origins on the surface, a step either side of it, at the caps, on the core segment and not
    // finite, for capsules along each axis. Inside is what the nearest point of the core segment
    // says: within the radius of it.
    const float radius = 0.5f;
    const float halfHeight = 0.75f;
    const float out = std::nextafter(radius, kInf);
    const float in = std::nextafter(radius, 0.0f);
    const float tip = halfHeight + radius;  // exact
    // Written with y along the capsule's axis. Nine of them are inside or on the surface, five
    // outside and four not finite.
    const std::vector<Vector3> localOrigins = {
        {radius, 0, 0},
        {out, 0, 0},
        {in, 0, 0},
        {0, 0, -radius},
        {0, 0, out},
        {radius, halfHeight, 0},
        {0, tip, 0},
        {0, -std::nextafter(tip, kInf), 0},
        {0, std::nextafter(tip, 0.0f), 0},
        {0.3f, halfHeight + 0.5f, 0},
        {0, 0, 0},
        {0, halfHeight, 0},
        {-0.0f, -halfHeight, -0.0f},
        {3, 2, 1},
        {kInf, 0, 0},
        {0, -kInf, 0},
        {kNaN, 0, 0},
        {0, kNaN, 0},
    };
    int hits = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (const Vector3& local : localOrigins) {
            // The same point with the capsule's axis in place of y.
            Vector3 origin(0);
            // The other two coordinates follow in cyclic order, so for axis 1 the point (3, 2, 1)
            // becomes (1, 2, 3); the capsule is round, so that swap makes no difference.
            origin[axis] = local.y;
            origin[(axis + 1) % 3] = local.x;
            origin[(axis + 2) % 3] = local.z;
            // A radius of 0 leaves just the core segment. From (0.3, 1.25, 0) its nearest point is
            // (0, 0.75, 0), 0.58 away and so outside.
            const Vector3 core = ClosestOnCapsule(origin, axis, halfHeight, 0.0f);
            const bool inside = glm::length(origin - core) <= radius;
            const Vector3 toCentre = -origin;
            const float length = glm::length(toCentre);
            // At the centre, or from an origin that is not finite, the division would give NaN, so
            // a fixed direction stands in.
            const Vector3 dirs[] = {
                length > 0 && std::isfinite(length) ? toCentre / length : Vector3(1, 0, 0),
                Vector3(0, 1, 0), Vector3(-1, 0, 0)};
            for (int d = 0; d < 3; ++d) {
                // Neither start value can pass the checks below, so a hit that leaves the distance
                // or the normal unwritten fails.
                float distance = -1;
                Vector3 normal(0);
                const bool hit =
                    RayCapsule(origin, dirs[d], axis, halfHeight, radius, 10, distance, normal);
                // An infinite or NaN origin doesn't count as inside, since its comparison with the
                // radius is false, so it needs its own test here.
                if (inside || !std::isfinite(origin.x + origin.y + origin.z)) {
                    EXPECT_FALSE(hit) << "axis " << axis << " from " << local.x << ", " << local.y
                                      << ", " << local.z;
                } else if (d == 0) {
                    // Aimed at the centre from outside: it meets the surface on its way there.
                    ASSERT_TRUE(hit) << "axis " << axis << " from " << local.x << ", " << local.y
                                     << ", " << local.z;
                    EXPECT_GE(distance, 0);
                    EXPECT_LE(distance, length);
                    EXPECT_NEAR(glm::length(normal), 1, 1e-5f);
                    ++hits;
                }
            }
        }
    }
    // Five origins lie outside on each axis: the two at `out`, the one just past the tip, the one
    // beside the cap and (3, 2, 1). Update the count when changing the list.
    EXPECT_EQ(hits, 3 * 5);
}

}  // namespace
}  // namespace physicstest
