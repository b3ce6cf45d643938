#pragma once
// The geometry behind a trigger test's most common pair (private to this folder): an upright
// capsule (a controller) against an unturned box (a trigger zone), told without GJK where the
// answer is plain.
#include "../engine/Math.h"

namespace engine::detail {

enum class PairContact { Meets, Misses, Unsure };

/// Whether a capsule whose core segment runs along `axis` for `halfHeight` each way from
/// `offset` (its centre less the box's), rounded by `radius`, penetrates a box of core half
/// extents `coreHalf` rounded by `margin` (Bullet's shapes: each core widened by its margin).
/// Unsure when the gap between the cores lies near radius + margin, within GJK's tolerances
/// (see the source), or a value is not finite or negative: there GJK decides. `magnitude` is
/// the largest coordinate of either placement, which the rounding grows with.
PairContact CapsuleBoxContact(const Vector3& offset, int axis, float radius, float halfHeight,
                              const Vector3& coreHalf, float margin, float magnitude);

}  // namespace engine::detail
