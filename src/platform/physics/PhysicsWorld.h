#pragma once
// PhysicsWorld: the scene's physics (one per scene, rebuilt fresh when a scene is loaded).
// Stepped in FramePhase::Physics: colliders are synced from their objects, bodies step once by
// the frame's dt, bodies' objects take their new poses, then trigger enters and first contacts
// found in this step are delivered (to the components of both objects, enabled or not), with
// every handle checked; nothing in the scene changes while the solver runs.
//
// Colliders join in the order they are enabled; queries and steps are deterministic for the same
// sequence of scene changes. Objects moved by script between steps are picked up before the next
// query or step; transforms' subtree change stamps tell which colliders can have moved, so a
// query after nothing moved costs no sync at all. A world without rigid bodies skips Bullet's
// solver step (queries and trigger tests do not need it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "../engine/SceneSystem.h"
#include "QueryTriggerInteraction.h"
#include "RaycastHit.h"

namespace engine {

class Collider;
class Scene;
namespace detail {
struct PhysicsCore;
}

class PhysicsWorld final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Physics;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(Scene& scene, float dt) override;
    void OnSceneLoaded(Scene& scene) override;

    /// See Physics.h for the meaning of each query; `hit` may be nullptr. Rays ask the core
    /// directly (Physics.cpp): they are the most frequent query and this layer added its cost.
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                    float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers);
    int OverlapBox(const Vector3& center, const Vector3& halfExtents,
                   std::span<Ref<Collider>> results, std::uint32_t layerMask,
                   QueryTriggerInteraction triggers);
    int OverlapSphere(const Vector3& center, float radius, std::span<Ref<Collider>> results,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers);

    Vector3 gravity() const;
    void setGravity(const Vector3& g);
    bool queriesHitTriggers() const;
    void setQueriesHitTriggers(bool hit);
    /// On (the default), box overlaps against unrotated heightfields use the exact grid test;
    /// off, they go through Bullet's general convex-against-triangles test (for comparing them).
    bool heightfieldBoxFastPath() const;
    void setHeightfieldBoxFastPath(bool on);
    /// On (the default), rays, controller sweeps and contact tests look only at the colliders
    /// near them and give the answers of Bullet's broadphase walk; off, every query takes that
    /// walk (for comparing).
    bool queryIndex() const;
    void setQueryIndex(bool on);
    /// On (the default), the bounds of unturned capsules (controllers and their sweeps) are
    /// worked out here instead of by Bullet's virtual bounds call, to the same bits; off, Bullet
    /// works out every shape's bounds (for comparing).
    bool boundsShortcut() const;
    void setBoundsShortcut(bool on);
    /// On (the default), Bullet's broadphase does not look for new pairs while the world has no
    /// rigid body (none could be made, no step reads them); off, it looks whenever an object
    /// moves (for comparing).
    bool pairSearchSkip() const;
    void setPairSearchSkip(bool on);
    void SyncTransforms();

    /// The bounds the broadphase holds for `collider` as they stand (nothing is synced first);
    /// false when it is not in the world (tests).
    bool BroadphaseBounds(const Collider& collider, Vector3& lo, Vector3& hi) const;
    /// The broadphase's trees, stage lists and update count, objects named by their slots
    /// (tests: two worlds given the same moves must hold the same).
    std::string BroadphaseLayout() const;
    /// Colliders and bodies currently in the world (tests and statistics).
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    /// Internal: the state shared with the physics components.
    detail::PhysicsCore& core() { return *core_; }

private:
    std::shared_ptr<detail::PhysicsCore> core_;
};

}  // namespace engine
