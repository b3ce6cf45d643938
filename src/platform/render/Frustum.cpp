/*
 * Derives the clip planes from a view-projection matrix once, then tests spheres against them.
 */
#include "Frustum.h"

namespace engine {

Frustum::Frustum(const Matrix4& m) {
    // Rows of the clip matrix (glm is column-major: m[column][row]).
    auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vector4 x = row(0), y = row(1), z = row(2), w = row(3);
    // Inside means -w <= x <= w, which is w + x >= 0 and w - x >= 0; likewise for y and z.
    planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
    // Unit normals make the plane distance comparable with a radius.
    for (Vector4& plane : planes_) {
        const float length = glm::length(Vector3(plane));
        if (length > 0)
            plane /= length;
    }
}

bool Frustum::Intersects(const Vector3& centre, float radius) const {
    for (const Vector4& plane : planes_) {
        if (glm::dot(Vector3(plane), centre) + plane.w < -radius)
            return false;
    }
    return true;
}

}  // namespace engine
