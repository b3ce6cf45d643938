#include "BoxCollider.h"

#include "../assets/FieldVisitor.h"

namespace engine {

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("size", size, {"edge lengths", "local units"});
}

}  // namespace engine
