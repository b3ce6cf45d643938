/*
 * Generates indexed triangle meshes for the primitive shapes in plain memory, without touching GL.
 * Build clamps the step counts and picks a generator; the generators append vertices through Add
 * and triangles through Quad or directly, in an order that makes outward faces counter-clockwise.
 * Positions stay at unit size, and Place shows how a vertex is stretched to a real size, with the
 * cap sign steering the capsule's halves.
 */
#include "PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

void Quad(MeshData& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    // a-b-c-d counter-clockwise seen from outside.
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// Normalises for the callers, so they may pass any non-zero normal. Indices are 16 bits wide,
// which limits a mesh to 65536 vertices; a sphere of 16 segments and 10 rings uses 11 * 17 = 187.
std::uint16_t Add(MeshData& mesh, Vector3 position, Vector3 normal, float cap = 0) {
    mesh.vertices.push_back({position, glm::normalize(normal), cap});
    return std::uint16_t(mesh.vertices.size() - 1);
}

MeshData Box() {
    MeshData mesh;
    // Each face: its normal and two in-plane axes u, v with u x v = normal.
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Corners are not shared between faces, since each face needs its own flat normal: 24 vertices
    // in total. For +x the first corner is (0.5, -0.5, 0.5) and the second (0.5, -0.5, -0.5).
    for (const auto& face : faces) {
        const Vector3 n = face[0];
        const Vector3 u = face[1] * 0.5f;
        const Vector3 v = face[2] * 0.5f;
        const Vector3 c = n * 0.5f;
        const std::uint16_t a = Add(mesh, c - u - v, n);
        const std::uint16_t b = Add(mesh, c + u - v, n);
        const std::uint16_t d = Add(mesh, c + u + v, n);
        const std::uint16_t e = Add(mesh, c - u + v, n);
        Quad(mesh, a, b, d, e);
    }
    return mesh;
}

// A unit vector in the ground plane; for example, step 1 of 4 gives (0, 0, -1). Step `segments`
// comes back to the start, which closes a ring.
Vector3 Around(int i, int segments) {
    // Angle measured so that increasing i turns from +x towards -z: with y up this is
    // counter-clockwise seen from above in a right-handed frame.
    const float angle = 2.0f * kPi * float(i) / float(segments);
    return {std::cos(angle), 0.0f, -std::sin(angle)};
}

/// Rings of a sphere of radius 0.5 from the north pole (ring 0) to the south pole (ring
/// `rings`); with `splitEquator` the equator ring is emitted twice, for each half's cap sign.
MeshData Sphere(int segments, int rings, bool splitEquator) {
    MeshData mesh;
    std::vector<std::uint16_t> rowStart;
    const int half = rings / 2;
    for (int r = 0; r <= rings; ++r) {
        // `half` is the equator only when rings is even, which Build ensures for capsules. The two
        // copies coincide at unit size, so the strip between them has no area until their opposite
        // cap signs pull them apart; it then forms the capsule's straight wall.
        const int copies = (splitEquator && r == half) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            const float polar = kPi * float(r) / float(rings);
            float cap = 0;
            if (splitEquator)
                cap = (r < half || (r == half && copy == 0)) ? 1.0f : -1.0f;
            rowStart.push_back(std::uint16_t(mesh.vertices.size()));
            for (int s = 0; s <= segments; ++s) {
                const Vector3 around = Around(s, segments);
                const Vector3 n(around.x * std::sin(polar), std::cos(polar),
                                around.z * std::sin(polar));
                Add(mesh, n * 0.5f, n, cap);
            }
        }
    }
    for (std::size_t row = 0; row + 1 < rowStart.size(); ++row) {
        for (int s = 0; s < segments; ++s) {
            const std::uint16_t a = std::uint16_t(rowStart[row] + s);
            const std::uint16_t b = std::uint16_t(rowStart[row + 1] + s);
            // Rows run downwards, segments counter-clockwise seen from above.
            Quad(mesh, a, b, std::uint16_t(b + 1), std::uint16_t(a + 1));
        }
    }
    return mesh;
}

// Adds its own rim vertices because the side wall's normals point outwards, not along y. The
// winding follows the sign of normal.y, so a bottom disc faces down.
void Disc(MeshData& mesh, float y, const Vector3& normal, int segments, float radius) {
    const std::uint16_t centre = Add(mesh, {0, y, 0}, normal);
    const std::uint16_t first = std::uint16_t(mesh.vertices.size());
    for (int s = 0; s <= segments; ++s)
        Add(mesh, Around(s, segments) * radius + Vector3(0, y, 0), normal);
    for (int s = 0; s < segments; ++s) {
        const std::uint16_t a = std::uint16_t(first + s);
        const std::uint16_t b = std::uint16_t(first + s + 1);
        if (normal.y > 0)
            mesh.indices.insert(mesh.indices.end(), {centre, a, b});
        else
            mesh.indices.insert(mesh.indices.end(), {centre, b, a});
    }
}

MeshData Cylinder(int segments) {
    MeshData mesh;
    const std::uint16_t first = std::uint16_t(mesh.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const Vector3 n = Around(s, segments);
        Add(mesh, n * 0.5f + Vector3(0, 0.5f, 0), n);
        Add(mesh, n * 0.5f - Vector3(0, 0.5f, 0), n);
    }
    for (int s = 0; s < segments; ++s) {
        // Vertices alternate top and bottom, so column s starts at first + 2 * s and the next
        // column is two further on. The last column repeats the first position, which spares the
        // loop a wrap-around.
        const std::uint16_t top = std::uint16_t(first + 2 * s);
        Quad(mesh, top, std::uint16_t(top + 1), std::uint16_t(top + 3), std::uint16_t(top + 2));
    }
    Disc(mesh, 0.5f, {0, 1, 0}, segments, 0.5f);
    Disc(mesh, -0.5f, {0, -1, 0}, segments, 0.5f);
    return mesh;
}

MeshData Cone(int segments) {
    MeshData mesh;
    // Side normals lean up by the slope: radius 0.5 over height 1.
    const float lean = 0.5f;
    for (int s = 0; s < segments; ++s) {
        const Vector3 a = Around(s, segments);
        const Vector3 b = Around(s + 1, segments);
        // The apex has no single normal, so each side gets its own apex vertex with the normal of
        // its middle. With 8 segments, side 0 spans 0 to 45 degrees and uses 22.5. Rim normals
        // match between neighbours, which keeps the shading smooth there.
        const Vector3 mid = Around(2 * s + 1, 2 * segments);
        const std::uint16_t apex = Add(mesh, {0, 0.5f, 0}, mid + Vector3(0, lean, 0));
        const std::uint16_t i = Add(mesh, a * 0.5f - Vector3(0, 0.5f, 0), a + Vector3(0, lean, 0));
        const std::uint16_t j = Add(mesh, b * 0.5f - Vector3(0, 0.5f, 0), b + Vector3(0, lean, 0));
        mesh.indices.insert(mesh.indices.end(), {apex, i, j});
    }
    Disc(mesh, -0.5f, {0, -1, 0}, segments, 0.5f);
    return mesh;
}

MeshData Plane() {
    MeshData mesh;
    const Vector3 n(0, 1, 0);
    const std::uint16_t a = Add(mesh, {-0.5f, 0, 0.5f}, n);
    const std::uint16_t b = Add(mesh, {-0.5f, 0, -0.5f}, n);
    const std::uint16_t c = Add(mesh, {0.5f, 0, -0.5f}, n);
    const std::uint16_t d = Add(mesh, {0.5f, 0, 0.5f}, n);
    // The corners were added clockwise seen from above, so they are passed in reverse to make the
    // face point up.
    Quad(mesh, a, d, c, b);
    return mesh;
}

}  // namespace

// Box and Plane ignore both counts, while Cylinder and Cone ignore rings. An odd ring count is
// raised by one for capsules, 5 to 6, so that a ring falls exactly on the equator. A value outside
// the enum yields a box.
MeshData PrimitiveMesh::Build(PrimitiveShape shape, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    switch (shape) {
        case PrimitiveShape::Box:
            return Box();
        case PrimitiveShape::Sphere:
            return Sphere(segments, rings, false);
        case PrimitiveShape::Capsule:
            return Sphere(segments, rings + rings % 2, true);
        case PrimitiveShape::Cylinder:
            return Cylinder(segments);
        case PrimitiveShape::Plane:
            return Plane();
        case PrimitiveShape::Cone:
            return Cone(segments);
    }
    return Box();
}

Vector3 PrimitiveMesh::Place(const MeshVertex& vertex, PrimitiveShape shape, const Vector3& size) {
    if (shape != PrimitiveShape::Capsule)
        return vertex.position * size;
    // Half-spheres of the capsule's diameter; the straight middle takes the rest of the height.
    const float diameter = 0.5f * (size.x + size.z);
    // For size (1, 2, 1) the diameter is 1 and the middle 1, so the top vertex lands at 0.5 + 0.5
    // = 1, half the height. A height below the diameter leaves no middle, and the capsule is then
    // as high as its diameter.
    const float middle = std::max(size.y - diameter, 0.0f);
    return {vertex.position.x * size.x, vertex.position.y * diameter + vertex.cap * middle * 0.5f,
            vertex.position.z * size.z};
}

}  // namespace engine
