/*
 * Ties a collider component to the slot the physics core keeps for it, from enabling until it is
 * disabled or destroyed. Setters store the value first, then either leave a note for a later sync
 * or, for the trigger flag, sync at once. The geometric queries sync their slot before answering
 * from its cached shape and pose. The core is held weakly, so apart from enabling, each use locks
 * it first and has a fallback for when it is gone.
 */
#include "Collider.h"

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "HeightfieldCollider.h"
#include "PhysicsCore.h"
#include "PhysicsWorld.h"
#include "Rigidbody.h"
#include "ShapeTests.h"

namespace engine {

Collider::~Collider() {
    if (auto core = world_.lock())
        core->RemoveCollider(*this);
}

void Collider::Fields(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger_, {"passed through, reports trigger enters"});
    v.Field("center", center_, {"shape centre from the pivot", "local units"});
    // The visitor may have written any setting of the shape, here or in the derived class's
    // fields (the mark is only looked at by the next step or sync).
    MarkSettingsWritten();
}

void Collider::setCenter(const Vector3& center) {
    center_ = center;
    MarkSettingsWritten();
}

void Collider::OnEnable() {
    gameObject().scene().System<PhysicsWorld>().core().AddCollider(*this);
}

void Collider::OnDisable() {
    if (auto core = world_.lock())
        core->RemoveCollider(*this);
}

void Collider::setIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    MarkChanged();
}

void Collider::MarkChanged() {
    if (auto core = world_.lock()) {
        if (detail::ColliderSlot* slot = core->SlotOf(*this)) {
            // Set before the sync, so that this sync already finds the slot marked.
            slot->settingsWritten = true;
            core->SyncSlot(slot_);
        }
    }
}

void Collider::MarkSettingsWritten() {
    if (slot_ < 0)
        return;  // not in a world: it is built from its settings when enabled
    if (auto core = world_.lock())
        core->NoteSettingsWritten(*this);
}

Bounds Collider::bounds() const {
    auto core = world_.lock();
    detail::ColliderSlot* slot = core ? core->SlotOf(*this) : nullptr;
    // Without a slot the result is a zero-size box at the pivot, leaving out the centre offset.
    if (!slot) {
        const Vector3 p = transform().position();
        return Bounds{p, p};
    }
    core->SyncSlot(slot_);
    // The sync may free the slot, so the pointer taken before it must not be used again.
    slot = core->SlotOf(*this);
    if (!slot)
        return Bounds{};
    btVector3 lo, hi;
    slot->shape->getAabb(slot->shapePose, lo, hi);
    return Bounds{detail::FromBt(lo), detail::FromBt(hi)};
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    auto core = world_.lock();
    detail::ColliderSlot* slot = core ? core->SlotOf(*this) : nullptr;
    if (!slot)
        return position;
    core->SyncSlot(slot_);
    slot = core->SlotOf(*this);
    if (!slot || !slot->hasShape)
        return position;
    const btTransform& pose = slot->shapePose;
    // The pose only rotates and translates, so distances in the shape's frame equal world
    // distances and the nearest point there maps straight back.
    const Vector3 local = detail::FromBt(pose.invXform(detail::ToBt(position)));
    Vector3 nearest;
    switch (slot->kind) {
        case ColliderKind::Box:
            nearest = detail::ClosestOnBox(local, slot->halfExtents);
            break;
        case ColliderKind::Capsule:
        case ColliderKind::CharacterController:
            nearest = detail::ClosestOnCapsule(local, slot->axis, slot->halfHeight, slot->radius);
            break;
        case ColliderKind::Heightfield: {
            const auto& h = static_cast<const HeightfieldCollider&>(*this);
            // The surface straight above or below, in the terrain's frame from its pivot.
            Vector3 p = glm::inverse(slot->rotation) * (position - slot->pivot);
            // Keeps the sample on the grid: 5 columns at scale 2 span 0 to 8, so x = 11 becomes 8.
            p.x = glm::clamp(p.x, 0.0f, float(h.cols() - 1) * h.scale().x);
            p.z = glm::clamp(p.z, 0.0f, float(h.rows() - 1) * h.scale().z);
            p.y = h.SampleLocalHeight(p.x, p.z);
            // Measured from the pivot rather than the shape's centre, so it returns here instead
            // of going through the pose below.
            return slot->pivot + slot->rotation * p;
        }
    }
    return detail::FromBt(pose * detail::ToBt(nearest));
}

Rigidbody* Collider::attachedRigidbody() const {
    auto core = world_.lock();
    detail::ColliderSlot* slot = core ? core->SlotOf(*this) : nullptr;
    // A negative index means no body, so it has to be ruled out before indexing the table.
    if (!slot || slot->body < 0 || !core->bodies[slot->body])
        return nullptr;
    return core->bodies[slot->body]->body.get();
}

}  // namespace engine
