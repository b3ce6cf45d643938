#pragma once
// MeshRenderer: what a scene object looks like: a coloured primitive. Pure data read by the
// renderer; headless runs load and copy it like any other component.
#include <string_view>

#include "../assets/FieldVisitor.h"
#include "Component.h"
#include "Math.h"

namespace engine {

enum class PrimitiveShape { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4, Cone = 5 };

class MeshRenderer final : public ComponentOf<MeshRenderer> {
public:
    static constexpr std::string_view kTypeName = "MeshRenderer";

    PrimitiveShape shape = PrimitiveShape::Box;
    /// Base colour, RGBA in 0..1.
    Color color{1, 1, 1, 1};
    /// Dimensions of the primitive in local units before the object's scale (box: edge lengths;
    /// sphere/capsule/cylinder: x = diameter, y = height).
    Vector3 size{1, 1, 1};
    /// Offset of the primitive's centre from the object's pivot, local units.
    Vector3 center{0, 0, 0};
    /// Adds light of the base colour regardless of the scene light (flames, signs), 0..1.
    float emission = 0;

    void Fields(FieldVisitor& v) override {
        v.Field("shape", shape, {"Box 0, Sphere 1, Capsule 2, Cylinder 3, Plane 4, Cone 5"});
        v.Field("color", color, {"RGBA", "0..1"});
        v.Field("size", size, {"primitive dimensions", "local units"});
        v.Field("center", center, {"offset from the pivot", "local units"});
        v.Field("emission", emission, {"self-lit share of the colour", "0..1"});
    }
};

}  // namespace engine
