/*
 * Exposes the box's edge lengths to field visitors and notes every setter write for the physics
 * world.
 */
#include "BoxCollider.h"

#include "../assets/FieldVisitor.h"

namespace engine {

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("size", size_, {"edge lengths", "local units"});
}

void BoxCollider::setSize(const Vector3& size) {
    size_ = size;
    MarkSettingsWritten();
}

}  // namespace engine
