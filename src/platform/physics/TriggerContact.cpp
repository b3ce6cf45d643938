#include "TriggerContact.h"

#include <cmath>

namespace engine::detail {

PairContact CapsuleBoxContact(const Vector3& offset, int axis, float radius, float halfHeight,
                              const Vector3& coreHalf, float margin, float magnitude) {
    // Negated compares so that NaN lands here too.
    if (!(axis >= 0 && axis <= 2 && radius >= 0 && halfHeight >= 0 && margin >= 0 &&
          coreHalf.x >= 0 && coreHalf.y >= 0 && coreHalf.z >= 0 && std::isfinite(magnitude))) {
        return PairContact::Unsure;
    }
    // The gap between the segment and the core box, along each axis; in double, so that its
    // own rounding stays far inside the band.
    double gap2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double p = offset[i];
        const double c = coreHalf[i];
        if (!std::isfinite(p) || !std::isfinite(c))
            return PairContact::Unsure;
        double gap;
        if (i == axis) {
            const double h = halfHeight;
            gap = std::fmax(0.0, std::fmax(p - h - c, -c - (p + h)));
        } else {
            gap = std::fmax(0.0, std::fabs(p) - c);
        }
        gap2 += gap * gap;
    }
    const double gap = std::sqrt(gap2);
    const double reach = double(radius) + double(margin);
    // GJK works in single precision on world coordinates: a millimetre plus a hundred
    // thousandth of the coordinates covers its rounding. It never finds the cores nearer than
    // they are, but may stop short of their nearest points by up to the distance at which its
    // simplex takes two points for one (a hundredth of a unit), so a meeting needs that much
    // more room.
    const double band =
        1e-3 + 1e-5 * (double(magnitude) + reach + double(halfHeight) + double(coreHalf.x) +
                       double(coreHalf.y) + double(coreHalf.z));
    constexpr double kSameVertex = 0.01;  // the root of Bullet's equal-vertex threshold
    if (gap < reach - kSameVertex - band)
        return PairContact::Meets;
    if (gap > reach + band)
        return PairContact::Misses;
    return PairContact::Unsure;
}

}  // namespace engine::detail
