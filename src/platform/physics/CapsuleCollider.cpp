/*
 * Stores the capsule's dimensions and axis, noting each setter write for a later sync.
 */
#include "CapsuleCollider.h"

#include "../assets/FieldVisitor.h"

namespace engine {

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("radius", radius_, {"radius", "local units"});
    v.Field("height", height_, {"total height, caps included", "local units"});
    v.Field("direction", direction_, {"axis: 0 x, 1 y, 2 z"});
}

void CapsuleCollider::setRadius(float radius) {
    // Total height stays put, so a larger radius shortens the straight part: at height 2, radius
    // 0.5 leaves 1.
    radius_ = radius;
    MarkSettingsWritten();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    MarkSettingsWritten();
}

void CapsuleCollider::setDirection(int direction) {
    direction_ = direction;
    MarkSettingsWritten();
}

}  // namespace engine
