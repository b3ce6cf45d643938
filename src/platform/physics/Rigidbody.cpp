/*
 * Ties a component to its simulated body in the physics core. Enabling adds the body, disabling or
 * destroying removes it. The other calls look the Bullet body up afresh each time and must cope
 * with finding none: velocities then use stored values, while forces and wake-ups do nothing.
 */
#include "Rigidbody.h"

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "PhysicsCore.h"
#include "PhysicsWorld.h"

namespace engine {

namespace {

// Null when the world is gone, the component has no slot or the slot has no Bullet body. The lock
// ends on return, so use the pointer at once and never store it.
btRigidBody* RigidOf(const std::weak_ptr<detail::PhysicsCore>& world, const Rigidbody& body) {
    auto core = world.lock();
    detail::BodySlot* slot = core ? core->BodyOf(body) : nullptr;
    return slot ? slot->rigid.get() : nullptr;
}

}  // namespace

Rigidbody::~Rigidbody() {
    // The lock fails if the physics world was destroyed first; there is then nothing to remove
    // from.
    if (auto core = world_.lock())
        core->RemoveBody(*this);
}

void Rigidbody::Fields(FieldVisitor& v) {
    v.Field("mass", mass, {"mass", "kg"});
    v.Field("drag", drag, {"linear damping", "per second"});
    v.Field("angularDrag", angularDrag, {"angular damping", "per second"});
    v.Field("useGravity", useGravity, {"gravity pulls the body"});
    v.Field("detectCollisions", detectCollisions, {"takes part in contacts and queries"});
    v.Field("isKinematic", isKinematic, {"moved only by its transform"});
    v.Field("freezeRotation", freezeRotation, {"never turns"});
}

void Rigidbody::OnEnable() {
    // Goes through the scene because world_ can still be empty at this point.
    gameObject().scene().System<PhysicsWorld>().core().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (auto core = world_.lock())
        core->RemoveBody(*this);
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* rigid = RigidOf(world_, *this))
        return detail::FromBt(rigid->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::setVelocity(const Vector3& v) {
    // Stored even when a body exists, so the value is there if the body is not.
    pendingVelocity_ = v;
    if (btRigidBody* rigid = RigidOf(world_, *this)) {
        rigid->setLinearVelocity(detail::ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body. Passing true also activates
        // kinematic ones, which a plain activate() skips.
        rigid->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* rigid = RigidOf(world_, *this))
        return detail::FromBt(rigid->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
    pendingAngularVelocity_ = w;
    if (btRigidBody* rigid = RigidOf(world_, *this)) {
        rigid->setAngularVelocity(detail::ToBt(w));
        rigid->activate(true);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* rigid = RigidOf(world_, *this);
    // Unlike velocities, a force given without a body is dropped, not kept for later.
    if (!rigid || isKinematic)
        return;
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            rigid->applyCentralForce(detail::ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass, so multiplying first cancels it: mass 2 and acceleration 3
            // give force 6, hence 3 again.
            rigid->applyCentralForce(detail::ToBt(force * m));
            break;
        case ForceMode::Impulse:
            // Impulses change the velocity at once, whereas forces add up until the step: impulse
            // 6 on mass 2 adds 3.
            rigid->applyCentralImpulse(detail::ToBt(force));
            break;
        case ForceMode::VelocityChange:
            rigid->applyCentralImpulse(detail::ToBt(force * m));
            break;
    }
    rigid->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* rigid = RigidOf(world_, *this);
    // False without a body, so false does not prove that one is moving.
    return rigid && !rigid->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* rigid = RigidOf(world_, *this))
        rigid->activate(true);
}

}  // namespace engine
