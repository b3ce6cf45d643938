// The plain cases of an upright capsule against an unturned box, and the band left to GJK.
#include "platform/physics/TriggerContact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Vector3;
using engine::detail::CapsuleBoxContact;
using engine::detail::PairContact;

namespace {

// A capsule of radius 0.5 and core half height 0.5 (a racer's) against a core box of half
// extents (1, 1, 2) rounded by 0.01: they meet while the gap between the cores is under 0.51,
// plainly so under 0.499 (GJK may stop up to 0.01 short of the nearest points).
constexpr float kRadius = 0.5f;
constexpr float kHalfHeight = 0.5f;
constexpr float kMargin = 0.01f;
const Vector3 kCore(1, 1, 2);

PairContact At(const Vector3& offset, int axis = 1, float magnitude = 0) {
    return CapsuleBoxContact(offset, axis, kRadius, kHalfHeight, kCore, kMargin, magnitude);
}

TEST(TriggerContactTest, TellsPlainMeetingsAndMissesFromTheGapBetweenTheCores) {
    struct Case {
        const char* what;
        Vector3 offset;
        int axis;
        PairContact expected;
    };
    const Case cases[] = {
        {"centred", {0, 0, 0}, 1, PairContact::Meets},
        {"past a side face, well within reach", {1.49f, 0, 0}, 1, PairContact::Meets},
        {"past a side face, out of reach", {1.52f, 0, 0}, 1, PairContact::Misses},
        {"far past the long face", {0, 0, 2.6f}, 1, PairContact::Misses},
        {"inside the long face's reach", {0, 0, 2.4f}, 1, PairContact::Meets},
        // Along its own axis the segment reaches half its height further.
        {"above, by the segment's end", {0, 1.95f, 0}, 1, PairContact::Meets},
        {"above, out of reach", {0, 2.05f, 0}, 1, PairContact::Misses},
        {"below, by the segment's end", {0, -1.95f, 0}, 1, PairContact::Meets},
        {"below, out of reach", {0, -2.05f, 0}, 1, PairContact::Misses},
        // Off a vertical edge the gap is diagonal: 0.35 on two axes is 0.495 (meets), 0.37
        // is 0.523 (misses), though each axis alone is within reach.
        {"off an edge, within reach", {1.35f, 0, 2.35f}, 1, PairContact::Meets},
        {"off an edge, out of reach", {1.37f, 0, 2.37f}, 1, PairContact::Misses},
        {"off a corner, out of reach", {1.3f, 1.8f, 2.3f}, 1, PairContact::Misses},
        {"off a corner, within reach", {1.2f, 1.7f, 2.2f}, 1, PairContact::Meets},
        // A capsule lying along x reaches further along x and no longer along y.
        {"lying, past a side face", {1.95f, 0, 0}, 0, PairContact::Meets},
        {"lying, above", {0, 1.95f, 0}, 0, PairContact::Misses},
        {"lying along z, past the long face", {0, 0, 2.95f}, 2, PairContact::Meets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(At(c.offset, c.axis), c.expected);
    }
}

TEST(TriggerContactTest, LeavesTheRoundingBandAndBadValuesToGjk) {
    // Exactly at reach, a hair either side of it, and within the hundredth inside it where GJK
    // may stop short: Bullet decides.
    for (const float x : {1.51f, 1.5095f, 1.5105f, 1.5f, 1.5005f})
        EXPECT_EQ(At(Vector3(x, 0, 0)), PairContact::Unsure) << x;
    EXPECT_EQ(At(Vector3(1.497f, 0, 0)), PairContact::Meets);
    // The band widens with the coordinates: a plain miss near the origin is unsure far away.
    EXPECT_EQ(At(Vector3(1.514f, 0, 0)), PairContact::Misses);
    EXPECT_EQ(At(Vector3(1.514f, 0, 0), 1, 1000), PairContact::Unsure);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(At(Vector3(nan, 0, 0)), PairContact::Unsure);
    EXPECT_EQ(At(Vector3(0, inf, 0)), PairContact::Unsure);
    EXPECT_EQ(At(Vector3(0, 0, 0), 1, nan), PairContact::Unsure);
    EXPECT_EQ(At(Vector3(0, 0, 0), 3), PairContact::Unsure);
    EXPECT_EQ(CapsuleBoxContact(Vector3(0), 1, -0.5f, kHalfHeight, kCore, kMargin, 0),
              PairContact::Unsure);
    EXPECT_EQ(CapsuleBoxContact(Vector3(0), 1, kRadius, nan, kCore, kMargin, 0),
              PairContact::Unsure);
    EXPECT_EQ(CapsuleBoxContact(Vector3(0), 1, kRadius, kHalfHeight, Vector3(1, -1, 1), kMargin, 0),
              PairContact::Unsure);
}

}  // namespace
