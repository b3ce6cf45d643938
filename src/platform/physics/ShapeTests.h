#pragma once
// Exact tests against boxes and capsules in their local frame (private to this folder): rays
// (a ray whose origin lies inside the shape does not hit it), nearest points, and overlaps; and
// axis-aligned boxes against an unrotated heightfield's triangles.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "../engine/Math.h"

namespace engine::detail {

/// Box of half extents `half` centred at the origin. `dir` is a unit vector; on a hit within
/// [0, maxDistance], sets the distance and the outward normal. Inline: rays test a box or two
/// each, and the call would cost as much as the test.
[[gnu::always_inline]] inline bool RayBox(const Vector3& origin, const Vector3& dir,
                                          const Vector3& half, float maxDistance, float& distance,
                                          Vector3& normal) {
    float enter = -INFINITY;
    float exit = INFINITY;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dir[i]) < 1e-12f) {
            if (origin[i] < -half[i] || origin[i] > half[i])
                return false;
            continue;
        }
        float t1 = (-half[i] - origin[i]) / dir[i];
        float t2 = (half[i] - origin[i]) / dir[i];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
        }
        exit = std::min(exit, t2);
        if (enter > exit)
            return false;
    }
    // Starting inside (enter < 0 while exit >= 0) is not a hit; nor is a box behind the ray.
    if (enterAxis < 0 || enter < 0 || enter > maxDistance)
        return false;
    distance = enter;
    normal = Vector3(0, 0, 0);
    normal[enterAxis] = dir[enterAxis] > 0 ? -1.0f : 1.0f;
    return true;
}

/// Capsule around the segment from -halfHeight to +halfHeight on `axis` (0 x, 1 y, 2 z).
bool RayCapsule(const Vector3& origin, const Vector3& dir, int axis, float halfHeight, float radius,
                float maxDistance, float& distance, Vector3& normal);
/// Nearest point of the box / capsule to `p` (p itself when inside).
Vector3 ClosestOnBox(const Vector3& p, const Vector3& half);
Vector3 ClosestOnCapsule(const Vector3& p, int axis, float halfHeight, float radius);
/// Whether the box (`half`, turned by `rotation` about `center`) and the axis-aligned box
/// (`aabbCenter`, `aabbHalf`) overlap with some depth (merely touching is no overlap).
bool BoxesOverlap(const Vector3& center, const Quaternion& rotation, const Vector3& half,
                  const Vector3& aabbCenter, const Vector3& aabbHalf);

/// BoxesOverlap(center, identity rotation, half, aabbCenter, aabbHalf), the same answer from the
/// three face tests where they decide it alone (finite values, an axis-aligned box not too thin).
bool UnturnedBoxesOverlap(const Vector3& center, const Vector3& half, const Vector3& aabbCenter,
                          const Vector3& aabbHalf);

/// A heightfield as HeightfieldCollider lays it out (raw samples row-major, rows along +z, each
/// cell split from sample (c, r) to (c + 1, r + 1)), unrotated: `corner` is where sample (0, 0)
/// of raw height 0 lies; `spacing` x and z must be positive, y may have either sign.
struct HeightGrid {
    std::span<const float> heights;
    int rows = 0;
    int cols = 0;
    Vector3 spacing{1, 1, 1};
    Vector3 corner{0, 0, 0};
    float minHeight = 0;  // lowest and highest sample times spacing.y
    float maxHeight = 0;
};
/// Lowest and highest raw height of the surface over columns [u0, u1] x rows [v0, v1] (grid
/// units, within the grid, u0 <= u1, v0 <= v1).
std::pair<float, float> HeightRange(const HeightGrid& grid, float u0, float u1, float v0, float v1);
/// Whether the axis-aligned box meets the surface with some depth (merely touching it, or
/// meeting only the grid's outer edge, is no overlap).
bool BoxOverlapsHeightGrid(const HeightGrid& grid, const Vector3& center, const Vector3& half);

}  // namespace engine::detail
