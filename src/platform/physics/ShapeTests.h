#pragma once
// Exact tests against boxes and capsules in their local frame (private to this folder): rays
// (a ray whose origin lies inside the shape does not hit it), nearest points, and overlaps.
#include "../engine/Math.h"

namespace engine::detail {

/// Box of half extents `half` centred at the origin. `dir` is a unit vector; on a hit within
/// [0, maxDistance], sets the distance and the outward normal.
bool RayBox(const Vector3& origin, const Vector3& dir, const Vector3& half, float maxDistance,
            float& distance, Vector3& normal);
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

}  // namespace engine::detail
