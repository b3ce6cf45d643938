/*
 * Forwards static calls to the PhysicsWorld of the current application's scene, so the settings
 * live in that world and not here. Raycasts and linecasts share CoreRaycast, which goes straight
 * to the world's core; the other calls use the world's own methods. A linecast is a ray whose
 * maximum distance is the segment's length.
 */
#include "Physics.h"

#include "../engine/Application.h"
#include "../engine/Scene.h"
#include "PhysicsCore.h"
#include "PhysicsWorld.h"

namespace engine {

namespace {

// Looked up again on each call, so no reference is held here across a change of scene.
PhysicsWorld& World() {
    return Application::Current().scene().System<PhysicsWorld>();
}

/// A ray asked of the world's core directly: a ray (a racer's ground probe, a line of sight)
/// costs a few hundred instructions, and each layer it passes adds its own. In line in each
/// facade, so that a ray passes no frame of its own here.
[[gnu::always_inline]] inline bool CoreRaycast(const Vector3& origin, const Vector3& direction,
                                               RaycastHit* hit, float maxDistance,
                                               std::uint32_t layerMask,
                                               QueryTriggerInteraction triggers) {
    detail::PhysicsCore& core = World().core();
    detail::QueryHit found;
    if (!core.Raycast(origin, direction, maxDistance, layerMask, triggers, found))
        return false;
    // Filled only after a hit, so a miss leaves the caller's RaycastHit as it was; the overloads
    // without one pass null and skip this work.
    if (hit)
        core.FillHit(found, *hit);
    return true;
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return CoreRaycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    return CoreRaycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                       std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    const Vector3 d = end - start;
    // The direction goes on unnormalised, as a ray takes any non-zero length: from (0, 0, 0) to
    // (3, 0, 4) it is (3, 0, 4) with a maximum distance of 5.
    const float len = glm::length(d);
    // Coinciding end points give no direction to cast along, so they count as a miss.
    if (len <= 0)
        return false;
    return CoreRaycast(start, d, &hit, len, layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, std::uint32_t layerMask,
                       QueryTriggerInteraction triggers) {
    const Vector3 d = end - start;
    const float len = glm::length(d);
    if (len <= 0)
        return false;
    return CoreRaycast(start, d, nullptr, len, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                         QueryTriggerInteraction triggers) {
    return World().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}

int Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                        std::span<Ref<Collider>> results, std::uint32_t layerMask,
                        QueryTriggerInteraction triggers) {
    // Only the returned number of entries is valid; a count equal to results.size() may mean that
    // further overlaps were left out.
    return World().OverlapBox(center, halfExtents, results, layerMask, triggers);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Ref<Collider>> results,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    return World().OverlapSphere(center, radius, results, layerMask, triggers);
}

Vector3 Physics::gravity() {
    return World().gravity();
}
void Physics::setGravity(const Vector3& g) {
    // Applies to the current scene's world only; set it again for a scene with another world.
    World().setGravity(g);
}
bool Physics::queriesHitTriggers() {
    return World().queriesHitTriggers();
}
void Physics::setQueriesHitTriggers(bool hit) {
    World().setQueriesHitTriggers(hit);
}
void Physics::SyncTransforms() {
    World().SyncTransforms();
}

}  // namespace engine
