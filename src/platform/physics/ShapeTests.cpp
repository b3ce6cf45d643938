#include "ShapeTests.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

/// Smallest t >= 0 at which the ray meets the sphere from outside.
bool RaySphere(const Vector3& origin, const Vector3& dir, const Vector3& center, float radius,
               float& t) {
    const Vector3 m = origin - center;
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - radius * radius;
    if (c > 0 && b > 0)
        return false;
    const float disc = b * b - c;
    if (disc < 0)
        return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

}  // namespace

bool RayCapsule(const Vector3& origin, const Vector3& dir, int axis, float halfHeight, float radius,
                float maxDistance, float& distance, Vector3& normal) {
    // Inside: the origin is within radius of the core segment. The distance to the segment's
    // nearest point is the length of what ClosestOnCapsule(origin, axis, halfHeight, 0) measures
    // first: for a finite one, that point is the segment's point itself (moved by zeros), so the
    // distance is the same; an infinite or NaN one takes the nearest point's own way.
    Vector3 core(0, 0, 0);
    core[axis] = std::clamp(origin[axis], -halfHeight, halfHeight);
    const float coreDistance = glm::length(origin - core);
    if (std::isfinite(coreDistance)
            ? coreDistance <= radius
            : glm::length(origin - ClosestOnCapsule(origin, axis, halfHeight, 0.0f)) <= radius) {
        return false;
    }
    float best = INFINITY;
    Vector3 bestNormal(0, 0, 0);
    // The cylinder between the caps, in the plane across the axis.
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const float a = dir[u] * dir[u] + dir[v] * dir[v];
    if (a > 1e-12f) {
        const float b = origin[u] * dir[u] + origin[v] * dir[v];
        const float c = origin[u] * origin[u] + origin[v] * origin[v] - radius * radius;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float t = (-b - std::sqrt(disc)) / a;
            if (t >= 0) {
                const Vector3 p = origin + dir * t;
                if (std::fabs(p[axis]) <= halfHeight) {
                    best = t;
                    bestNormal = p;
                    bestNormal[axis] = 0;
                }
            }
        }
    }
    for (float side : {-1.0f, 1.0f}) {
        Vector3 center(0, 0, 0);
        center[axis] = side * halfHeight;
        float t;
        if (RaySphere(origin, dir, center, radius, t) && t < best) {
            best = t;
            bestNormal = origin + dir * t - center;
        }
    }
    if (!(best <= maxDistance))
        return false;
    distance = best;
    const float len = glm::length(bestNormal);
    normal = len > 0 ? bestNormal / len : -dir;
    return true;
}

Vector3 ClosestOnBox(const Vector3& p, const Vector3& half) {
    return glm::clamp(p, -half, half);
}

Vector3 ClosestOnCapsule(const Vector3& p, int axis, float halfHeight, float radius) {
    Vector3 core(0, 0, 0);
    core[axis] = std::clamp(p[axis], -halfHeight, halfHeight);
    const Vector3 d = p - core;
    const float len = glm::length(d);
    if (len <= radius)
        return p;
    return core + d * (radius / len);
}

bool UnturnedBoxesOverlap(const Vector3& center, const Vector3& half, const Vector3& aabbCenter,
                          const Vector3& aabbHalf) {
    // The argument below needs finite values, halves of no negative size and an axis-aligned
    // box thick enough that the edge axes' slack of 1e-6 times its halves stays above zero.
    constexpr float kThinnest = 1e-30f;
    const Vector3 t = center - aabbCenter;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(t[i]) || !std::isfinite(half[i]) || !std::isfinite(aabbHalf[i]) ||
            !(half[i] >= 0) || !(aabbHalf[i] >= kThinnest)) {
            return BoxesOverlap(center, Quaternion(1, 0, 0, 0), half, aabbCenter, aabbHalf);
        }
    }
    // Against the identity the box's own face axes repeat these tests, and every edge axis
    // either holds the centres' offset at zero against a positive bound or is a face test whose
    // bound only grew by the slack: neither separates what these let through.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(t[i]) >= aabbHalf[i] + half[i])
            return false;
    }
    return true;
}

bool BoxesOverlap(const Vector3& center, const Quaternion& rotation, const Vector3& half,
                  const Vector3& aabbCenter, const Vector3& aabbHalf) {
    // Separating axes of two boxes (the axis-aligned one is A): 3 + 3 face normals and 9 edge
    // cross products. R[i][j]: the AABB's axis i against the box's axis j.
    const glm::mat3 basis = glm::mat3_cast(rotation);
    float R[3][3], absR[3][3], absRe[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = basis[j][i];
            absR[i][j] = std::fabs(R[i][j]);
            absRe[i][j] = absR[i][j] + 1e-6f;  // parallel edges make a null axis: no separation
        }
    }
    const Vector3 t = center - aabbCenter;
    const Vector3& a = aabbHalf;
    const Vector3& b = half;
    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::fabs(t[i]) >= a[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) >= ra + b[j])
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absRe[i2][j] + a[i2] * absRe[i1][j];
            const float rb = b[j1] * absRe[i][j2] + b[j2] * absRe[i][j1];
            const float d = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (d >= ra + rb)
                return false;
        }
    }
    return true;
}

namespace {

/// The surface's raw height at grid point (u, v) (columns, rows) within the grid, on the
/// triangle that holds it; on a shared edge both triangles give the same height.
float SurfaceAt(const HeightGrid& grid, float u, float v) {
    const int c = std::min(int(u), grid.cols - 2);
    const int r = std::min(int(v), grid.rows - 2);
    const float fx = u - float(c);
    const float fz = v - float(r);
    const float* row0 = grid.heights.data() + std::size_t(r) * std::size_t(grid.cols) + c;
    const float* row1 = row0 + grid.cols;
    const float h00 = row0[0], h10 = row0[1], h01 = row1[0], h11 = row1[1];
    return fx >= fz ? h00 + fx * (h10 - h00) + fz * (h11 - h10)
                    : h00 + fz * (h01 - h00) + fx * (h11 - h01);
}

}  // namespace

std::pair<float, float> HeightRange(const HeightGrid& grid, float u0, float u1, float v0,
                                    float v1) {
    // The surface is linear on each piece the grid lines and diagonals cut the rectangle into,
    // so its extremes lie on the pieces' corners: the rectangle's corners, the samples inside
    // it, and where grid lines and diagonals cross its border.
    float lo = INFINITY;
    float hi = -INFINITY;
    auto take = [&lo, &hi](float h) {
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    };
    take(SurfaceAt(grid, u0, v0));
    take(SurfaceAt(grid, u1, v0));
    take(SurfaceAt(grid, u0, v1));
    take(SurfaceAt(grid, u1, v1));
    // Columns and rows strictly inside the rectangle.
    const int c0 = int(std::floor(u0)) + 1, c1 = int(std::ceil(u1)) - 1;
    const int r0 = int(std::floor(v0)) + 1, r1 = int(std::ceil(v1)) - 1;
    for (int r = r0; r <= r1; ++r) {
        take(SurfaceAt(grid, u0, float(r)));
        take(SurfaceAt(grid, u1, float(r)));
        const float* row = grid.heights.data() + std::size_t(r) * std::size_t(grid.cols);
        for (int c = c0; c <= c1; ++c)
            take(row[c]);
    }
    for (int c = c0; c <= c1; ++c) {
        take(SurfaceAt(grid, float(c), v0));
        take(SurfaceAt(grid, float(c), v1));
    }
    // Diagonals are the lines u - v = d for whole d; each crosses an edge at most once.
    for (const float v : {v0, v1}) {
        const int d0 = int(std::floor(u0 - v)) + 1, d1 = int(std::ceil(u1 - v)) - 1;
        for (int d = d0; d <= d1; ++d)
            take(SurfaceAt(grid, std::clamp(v + float(d), u0, u1), v));
    }
    for (const float u : {u0, u1}) {
        const int d0 = int(std::floor(u - v1)) + 1, d1 = int(std::ceil(u - v0)) - 1;
        for (int d = d0; d <= d1; ++d)
            take(SurfaceAt(grid, u, std::clamp(u - float(d), v0, v1)));
    }
    return {lo, hi};
}

bool BoxOverlapsHeightGrid(const HeightGrid& grid, const Vector3& center, const Vector3& half) {
    // Heights relative to the grid's raw zero.
    const float yLo = center.y - half.y - grid.corner.y;
    const float yHi = center.y + half.y - grid.corner.y;
    if (!(grid.maxHeight > yLo && grid.minHeight < yHi))
        return false;
    // The footprint in grid units, cut to the grid: there is no surface beyond it.
    const float u0 = std::max((center.x - half.x - grid.corner.x) / grid.spacing.x, 0.0f);
    const float u1 =
        std::min((center.x + half.x - grid.corner.x) / grid.spacing.x, float(grid.cols - 1));
    const float v0 = std::max((center.z - half.z - grid.corner.z) / grid.spacing.z, 0.0f);
    const float v1 =
        std::min((center.z + half.z - grid.corner.z) / grid.spacing.z, float(grid.rows - 1));
    if (!(u0 < u1 && v0 < v1))
        return false;
    // The surface is continuous over the footprint: it passes through the box exactly when the
    // span of its heights there meets the box's open height span.
    if (grid.minHeight > yLo && grid.maxHeight < yHi)
        return true;
    const auto [rawLo, rawHi] = HeightRange(grid, u0, u1, v0, v1);
    const float a = rawLo * grid.spacing.y;
    const float b = rawHi * grid.spacing.y;
    return std::min(a, b) < yHi && std::max(a, b) > yLo;
}

}  // namespace engine::detail
