#include "CapsuleCollider.h"

#include "../assets/FieldVisitor.h"

namespace engine {

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("radius", radius, {"radius", "local units"});
    v.Field("height", height, {"total height, caps included", "local units"});
    v.Field("direction", direction, {"axis: 0 x, 1 y, 2 z"});
}

}  // namespace engine
