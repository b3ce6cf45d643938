#pragma once
// PrimitiveMesh: the vertex data of the MeshRenderer shapes at unit size (box edge 1; sphere,
// capsule, cylinder and cone 1 across and 1 high; plane 1 x 1 facing +y), centred on the
// origin. The vertex shader scales them by the renderer's size; capsule vertices carry a cap
// sign so the two half-spheres keep their shape while the middle stretches.
#include <cstdint>
#include <vector>

#include "../engine/Math.h"
#include "../engine/MeshRenderer.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;  // unit length, outwards
    /// Capsules: +1 upper half-sphere, -1 lower; 0 for the other shapes.
    float cap = 0;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    /// Triangles, counter-clockwise seen from outside (right-handed cross product outwards).
    std::vector<std::uint16_t> indices;
};

class PrimitiveMesh {
public:
    /// The shape with `segments` steps around (at least 3) and `rings` steps from pole to pole
    /// for round shapes (at least 2).
    static MeshData Build(PrimitiveShape shape, int segments = 16, int rings = 10);
    /// Where a unit vertex lands for a renderer size (what the vertex shader computes).
    static Vector3 Place(const MeshVertex& vertex, PrimitiveShape shape, const Vector3& size);
};

}  // namespace engine
