/*
 * Passes the scene's physics calls on to one core object, which holds the Bullet world, the body
 * table, gravity and the query switches. Queries turn their arguments into the form the core takes
 * and write results back to the caller. The core sits in a shared_ptr so that components can hold
 * weak pointers to it and notice when the world is gone. Gravity is the one setting kept in
 * several places, and setGravity keeps them in step.
 */
#include "PhysicsWorld.h"

#include "PhysicsCore.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Scene& scene) : core_(std::make_shared<detail::PhysicsCore>(scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

// The Scene argument is ignored here and in OnSceneLoaded: the core was given its scene at
// construction.
void PhysicsWorld::Step(Scene&, float dt) {
    core_->Step(dt);
}

void PhysicsWorld::OnSceneLoaded(Scene&) {
    core_->Rebuild();
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              RaycastHit* hit, float maxDistance, std::uint32_t layerMask,
                              QueryTriggerInteraction triggers) {
    detail::QueryHit found;
    if (!core_->SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, found)) {
        return false;
    }
    // A null `hit` skips filling in the details. On a miss the caller's `*hit` stays as it was.
    if (hit)
        core_->FillHit(found, *hit);
    return true;
}

int PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                             std::span<Ref<Collider>> results, std::uint32_t layerMask,
                             QueryTriggerInteraction triggers) {
    detail::OverlapProbe probe;
    probe.center = center;
    // Signs are dropped and flat sides get a tiny thickness: (-2, 0, 1) becomes (2, 1e-5, 1).
    probe.halfExtents = glm::max(glm::abs(halfExtents), Vector3(1e-5f));
    return core_->Overlap(probe, results, layerMask, triggers);
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                std::span<Ref<Collider>> results, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) {
    detail::OverlapProbe probe;
    probe.center = center;
    // Unlike the box's sides, a negative radius is not mirrored: -3 becomes 1e-5, not 3.
    probe.radius = std::max(radius, 1e-5f);
    return core_->Overlap(probe, results, layerMask, triggers);
}

Vector3 PhysicsWorld::gravity() const {
    return core_->gravity;
}

void PhysicsWorld::setGravity(const Vector3& g) {
    // gravity() reads this copy, so it must change together with Bullet's own value below.
    core_->gravity = g;
    core_->world->setGravity(detail::ToBt(g));
    // Bodies take the world's gravity when added; update those already in it.
    for (auto& body : core_->bodies) {
        // Table entries can be empty or lack a Bullet body. Bodies with useGravity off are passed
        // over, or this call would start pulling them.
        if (body && body->rigid && body->useGravity)
            body->rigid->setGravity(detail::ToBt(g));
    }
}

bool PhysicsWorld::queriesHitTriggers() const {
    return core_->queriesHitTriggers;
}

void PhysicsWorld::setQueriesHitTriggers(bool hit) {
    core_->queriesHitTriggers = hit;
}

bool PhysicsWorld::heightfieldBoxFastPath() const {
    return core_->heightfieldBoxFastPath;
}

void PhysicsWorld::setHeightfieldBoxFastPath(bool on) {
    core_->heightfieldBoxFastPath = on;
}

bool PhysicsWorld::queryIndex() const {
    // The core's name for this switch is rayIndexOn.
    return core_->rayIndexOn;
}

void PhysicsWorld::setQueryIndex(bool on) {
    core_->rayIndexOn = on;
}

bool PhysicsWorld::BroadphaseBounds(const Collider& collider, Vector3& lo, Vector3& hi) const {
    const detail::ColliderSlot* slot = core_->SlotOf(collider);
    // A collider can have a slot and still no broadphase proxy to read. `lo` and `hi` are left
    // untouched in that case.
    if (!slot || !slot->inWorld || !slot->object || !slot->object->getBroadphaseHandle())
        return false;
    const btBroadphaseProxy& proxy = *slot->object->getBroadphaseHandle();
    lo = detail::FromBt(proxy.m_aabbMin);
    hi = detail::FromBt(proxy.m_aabbMax);
    return true;
}

std::string PhysicsWorld::BroadphaseLayout() const {
    return core_->BroadphaseLayout();
}

bool PhysicsWorld::boundsShortcut() const {
    return core_->boundsShortcut;
}

void PhysicsWorld::setBoundsShortcut(bool on) {
    core_->boundsShortcut = on;
}

bool PhysicsWorld::pairSearchSkip() const {
    return core_->pairSearchSkip;
}

void PhysicsWorld::setPairSearchSkip(bool on) {
    // Stored first, so that the pair collection below runs under the new setting.
    core_->pairSearchSkip = on;
    core_->CollectPairsIfBodies();
}

void PhysicsWorld::SyncTransforms() {
    core_->Sync(true);
}

std::size_t PhysicsWorld::colliderCount() const {
    return core_->colliderCount;
}

std::size_t PhysicsWorld::bodyCount() const {
    return core_->bodyCount;
}

}  // namespace engine
