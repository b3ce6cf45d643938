#pragma once
// Physics: queries and settings of the current scene's PhysicsWorld (static facade over
// Application::Current().scene().System<PhysicsWorld>()). Every query first brings the world up
// to date with objects moved by script since the last step.
//
// Layer masks are one-way: a collider is considered when the bit of its object's layer is set
// in the mask. A ray or cast that starts inside a collider does not hit that collider.
#include <cstdint>
#include <limits>
#include <span>

#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "QueryTriggerInteraction.h"
#include "RaycastHit.h"

namespace engine {

class Collider;

class Physics {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr int kIgnoreRaycastLayer = 2;
    /// Every layer but "Ignore Raycast".
    static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Nearest hit of the ray from `origin` along `direction` (any length, not zero) within
    /// `maxDistance`; false when nothing is hit (then `hit` is left unchanged).
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity,
                        std::uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = kInfinity,
                        std::uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Nearest hit on the segment from `start` to `end`.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         std::uint32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end,
                         std::uint32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Sweeps a sphere of `radius` along the ray; the first collider it touches.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           RaycastHit& hit, float maxDistance = kInfinity,
                           std::uint32_t layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Colliders overlapping the axis-aligned box (centre, half extents), each once, written
    /// into `results` until it is full; returns how many were written. Allocates nothing.
    static int OverlapBox(const Vector3& center, const Vector3& halfExtents,
                          std::span<Ref<Collider>> results, std::uint32_t layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same for a sphere.
    static int OverlapSphere(const Vector3& center, float radius, std::span<Ref<Collider>> results,
                             std::uint32_t layerMask = kAllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// World gravity, units per second squared (default (0, -9.81, 0)).
    static Vector3 gravity();
    static void setGravity(const Vector3& g);
    /// Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default true).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);
    /// Brings every collider up to date with its object now (queries do this themselves).
    static void SyncTransforms();
};

}  // namespace engine
