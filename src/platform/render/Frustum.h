#pragma once
// Frustum: the six planes of a view-projection, for culling bounding spheres on the CPU.
#include <array>

#include "../engine/Math.h"

namespace engine {

class Frustum {
public:
    /// From a GL clip matrix (projection × view): x, y and z within -w..w are inside.
    explicit Frustum(const Matrix4& viewProjection);
    /// False only when the sphere lies wholly outside one plane.
    bool Intersects(const Vector3& centre, float radius) const;

private:
    std::array<Vector4, 6> planes_;  // xyz: inward unit normal, w: offset
};

}  // namespace engine
