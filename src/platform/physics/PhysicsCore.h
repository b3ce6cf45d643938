#pragma once
// PhysicsCore: the Bullet side of a PhysicsWorld (private to this folder). Holds the Bullet world,
// one slot per registered collider and per rigid body, the cached placements used to find moved
// objects cheaply, and the pair sets from which enter events are derived.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../engine/GameObject.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "../engine/Transform.h"
#include "CharacterController.h"
#include "Collider.h"
#include "QueryTriggerInteraction.h"
#include "RaycastHit.h"

namespace engine {

class CharacterController;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

namespace detail {

// Filter groups of the dynamics world. Only bodies make broadphase pairs (with solids,
// controllers and other bodies); everything else is found by queries and contact tests.
inline constexpr int kGroupStatic = 1;
inline constexpr int kGroupTrigger = 2;
inline constexpr int kGroupController = 4;
inline constexpr int kGroupBody = 8;

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

/// btTransform(btQuaternion::getIdentity(), origin), the same bits, without working the basis
/// out of the quaternion.
inline btTransform Unturned(const btVector3& origin) {
    return btTransform(btMatrix3x3::getIdentity(), origin);
}

/// Whether the basis is the identity to the bit (ones, and zeros without sign).
[[gnu::always_inline]] inline bool IsIdentity(const btMatrix3x3& basis) {
    const auto bits = [&basis](int row, int column) {
        return std::bit_cast<std::uint32_t>(basis[row][column]);
    };
    constexpr std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    return ((bits(0, 0) ^ one) | bits(0, 1) | bits(0, 2) | bits(1, 0) | (bits(1, 1) ^ one) |
            bits(1, 2) | bits(2, 0) | bits(2, 1) | (bits(2, 2) ^ one)) == 0;
}

/// Whether the box [lo, hi] lies within [outerLo, outerHi].
[[gnu::always_inline]] inline bool BoxWithin(const btVector3& lo, const btVector3& hi,
                                             const btVector3& outerLo, const btVector3& outerHi) {
    return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() &&
           hi.x() <= outerHi.x() && hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

/// The bounds of a capsule placed at `origin` with an identity basis, as Bullet works them out.
inline void UnturnedCapsuleBounds(const btCapsuleShape& capsule, const btVector3& origin,
                                  btVector3& lo, btVector3& hi) {
    const btScalar radius = capsule.getRadius();
    btVector3 extent(radius, radius, radius);
    extent[capsule.getUpAxis()] = radius + capsule.getHalfHeight();
    lo = origin - extent;
    hi = origin + extent;
}

/// shape.getAabb(pose, lo, hi), the same values bit for bit. An unturned capsule (every
/// controller's, every controller sweep's) is bounded here without the virtual call: against
/// an identity basis Bullet's extent is exactly the capsule's half size.
inline void ShapeBounds(const btCollisionShape& shape, const btTransform& pose, btVector3& lo,
                        btVector3& hi) {
    const btMatrix3x3& b = pose.getBasis();
    if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE || b[0].x() != 1 || b[0].y() != 0 ||
        b[0].z() != 0 || b[1].x() != 0 || b[1].y() != 1 || b[1].z() != 0 || b[2].x() != 0 ||
        b[2].y() != 0 || b[2].z() != 1) {
        shape.getAabb(pose, lo, hi);
        return;
    }
    UnturnedCapsuleBounds(static_cast<const btCapsuleShape&>(shape), pose.getOrigin(), lo, hi);
}

/// The local placement of one transform of a collider's ancestor chain, as last synced.
struct PoseLink {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
};

/// The local placements along a transform's ancestor chain (itself first) as last seen:
/// comparing them tells whether its world placement may have changed, without computing it.
struct ChainCache {
    static constexpr int kLinks = 8;
    std::array<PoseLink, kLinks> links{};
    int depth = -1;  // -1: never recorded, or deeper than kLinks (then always "changed")
    /// Transform::placementClock() when recorded: a chain none of whose transforms changed since
    /// matches without comparing the placements.
    std::uint64_t recordedAt = 0;
};

/// The settings a shape was built from; compared after a setting was written to notice edits.
struct ShapeKey {
    Vector3 center{0, 0, 0};
    Vector3 size{0, 0, 0};  // box size; capsule (radius, height, direction)
    Vector3 scale{1, 1, 1};
    const float* heights = nullptr;
    int rows = 0;
    int cols = 0;
    float minHeight = 0;
    float maxHeight = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderSlot {
    Ref<Collider> collider;
    ColliderKind kind = ColliderKind::Box;
    std::uint64_t order = 0;  // registration sequence: stable identity for pairs and rebuilds
    bool isTrigger = false;
    int layer = 0;
    ShapeKey key;
    /// A setting of the collider (or its object's layer) was written since the shape and
    /// filters were last brought up to date: its next sync compares them all.
    bool settingsWritten = false;
    bool hasShape = false;  // false: nothing to collide with (empty heightfield)

    ChainCache chain;  // of its object's transform, at the last sync

    // World placement of the object's pivot (rotation, scale) and of the shape's origin.
    Vector3 pivot{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    btTransform shapePose = btTransform::getIdentity();
    /// IsIdentity(shapePose.getBasis()), as of its last write: rays onto unturned shapes, most
    /// of a level's ground, take a shorter test (see NearestHit).
    bool unturned = true;

    // Shape data. Box: halfExtents. Capsule: radius, halfHeight (of the segment), axis.
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float halfHeight = 0.5f;
    int axis = 1;

    std::unique_ptr<btCollisionShape> shape;
    /// The collision object in the world; for a collider that is a rigid body's shape this is
    /// empty and the body's btRigidBody stands in for it.
    std::unique_ptr<btCollisionObject> object;
    int body = -1;  // index of the BodySlot it is the shape of
    bool inWorld = false;
    Ref<Transform> parent;       // its object's parent when the groups were last built
    bool placedInWorld = false;  // moved while in the world: the query index counts it as moving

    // For a controller (see PhysicsCore::ownMoves): the colliders a sync checks after a move of
    // it alone, those on its object and its ancestors, in sync order; and whether colliders hang
    // below it (they move with it, so its moves always take a full sync).
    std::vector<int> chainSlots;
    bool carriesColliders = false;
    int syncRank = 0;  // place in the sync's walk over the groups

    /// For a controller: the still objects of the query index (in the order its walk meets
    /// them) whose bounds meet a box with room around the objects its last move listed near it
    /// (see GatherNear). While its next moves list within that box in the same index build,
    /// their still neighbours are among these.
    struct StillNear {
        std::uint64_t build = 0;  // the index build they were listed in; 0: none
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};
        std::vector<const btBroadphaseProxy*> proxies;
    };
    StillNear stillNear;

    // For a solid mover: the triggers its last trigger test found, and what that test saw. The
    // same object at the same pose against the same still triggers finds the same ones.
    std::vector<int> lastTriggers;
    const btCollisionObject* lastTriggerObject = nullptr;
    btTransform lastTriggerPose = btTransform::getIdentity();
    std::uint64_t lastTriggerIndex = 0;  // the query index build it was found in; 0: none
    // For a solid mover: where its pose's origin may go, with the same shape and basis, while
    // its bounds stay inside a box no trigger's bounds meet, as found in the query index build
    // clearIndex (0: none). There it meets no trigger.
    btVector3 clearLo{0, 0, 0};
    btVector3 clearHi{0, 0, 0};
    btMatrix3x3 clearBasis = btMatrix3x3::getIdentity();
    const btCollisionShape* clearShape = nullptr;
    std::uint64_t clearIndex = 0;
};

/// The colliders whose objects share one parent (or, for an empty parent, are roots). A sync
/// skips them while the parent's ancestors kept their placement and nothing below the parent
/// changed, which the transforms' subtree change stamps tell.
struct ColliderGroup {
    Ref<Transform> parent;
    ChainCache chain;  // of the parent
    std::vector<int> slots;
};

struct BodySlot {
    Ref<Rigidbody> body;
    std::uint64_t order = 0;
    int collider = -1;  // the collider slot giving its shape, -1: none (it only falls)
    std::unique_ptr<btEmptyShape> emptyShape;
    std::unique_ptr<btRigidBody> rigid;
    bool inWorld = false;
    // Settings the Bullet body was built with.
    float mass = 1;
    float drag = 0;
    float angularDrag = 0;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;
    bool freezeRotation = false;
    // The pose written to the object after the last step (a different pose was set by script).
    Vector3 writtenPivot{0, 0, 0};
    Quaternion writtenRotation{1, 0, 0, 0};
    bool written = false;
};

/// A pair of slots in contact, keyed by their registration orders (low first).
struct PairKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct ContactRecord {
    PairKey key;
    int slotA = -1;  // collider slot of key.a
    int slotB = -1;
    Ref<Collider> colliderA;
    Ref<Collider> colliderB;
    Vector3 point{0, 0, 0};
    Vector3 normalOnB{0, 0, 0};  // from B towards A
    bool operator<(const ContactRecord& other) const { return key < other.key; }
};

/// The shape of an overlap query: a sphere when radius > 0, else an axis-aligned box.
struct OverlapProbe {
    Vector3 center{0, 0, 0};
    Vector3 halfExtents{0, 0, 0};
    float radius = 0;
};

/// The result of one query hit before it is turned into a RaycastHit.
struct QueryHit {
    int slot = -1;
    float distance = 0;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
};

struct PhysicsCore : std::enable_shared_from_this<PhysicsCore> {
    explicit PhysicsCore(Scene& scene);
    ~PhysicsCore();
    PhysicsCore(const PhysicsCore&) = delete;
    PhysicsCore& operator=(const PhysicsCore&) = delete;

    // Registration (called by the components).
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    ColliderSlot* SlotOf(const Collider& collider);
    /// The number of the slot the collider was given, -1 for none; of this world or another.
    static int SlotNumber(const Collider& collider) { return collider.slot_; }
    BodySlot* BodyOf(const Rigidbody& body);
    /// Whether `handle` is a handle of this world. Told by the owner it shares with selfHandle,
    /// without locking it: this world is alive while its own methods run, so a handle sharing
    /// its owner is one of its own.
    bool IsSelf(const std::weak_ptr<PhysicsCore>& handle) const {
        return !selfHandle.expired() && !handle.owner_before(selfHandle) &&
               !selfHandle.owner_before(handle);
    }
    /// The handle registered components keep of this world.
    const std::weak_ptr<PhysicsCore>& Self() {
        if (selfHandle.expired())
            selfHandle = weak_from_this();
        return selfHandle;
    }
    std::weak_ptr<PhysicsCore> selfHandle;  // set at the first registration
    /// The slot behind a Bullet object, when it has a shape and is not the slot `ignore`.
    const ColliderSlot* ShapedSlot(const btCollisionObject& object, int ignore) const {
        const int index = object.getUserIndex();
        if (index < 0 || index == ignore || index >= int(slots.size()))
            return nullptr;
        const ColliderSlot* slot = slots[index].get();
        return slot && slot->hasShape ? slot : nullptr;
    }
    /// False for the shape of a body that was told not to detect collisions.
    bool DetectsCollisions(const ColliderSlot& slot) const {
        return slot.body < 0 || !bodies[slot.body] || bodies[slot.body]->detectCollisions;
    }

    // Keeping Bullet up to date with the scene.
    /// Brings Bullet up to date with the scene: every collider when `everything`, otherwise only
    /// the trees whose transforms changed since the last sync and the colliders added since the
    /// last step. The common case of back-to-back queries, nothing placed, parented, added or
    /// simulated since the last sync (the change epoch cannot have advanced either), is found
    /// here without the call.
    void Sync(bool everything = false) {
        if (!everything && !groupsDirty && freshSlots.empty() && bodyCount == 0 &&
            Transform::placementClock() == syncedClock &&
            Transform::parentingRevision() == syncedParenting) {
            if (ownMoves.empty())
                return;
            // Only controllers moved since, alone (the query after a racer's move, the usual
            // one): SyncChanges would find nothing to sync (see UnwatchedAlone), only move the
            // change epoch on and forget the moves. The same, here.
            if (UnwatchedAlone()) {
                syncEpoch = Transform::AdvanceChangeEpoch();
                ownMoves.clear();
                return;
            }
        }
        SyncChanges(everything);
    }
    /// Sync past its common answer.
    void SyncChanges(bool everything);
    /// Checks one collider's settings when written since and, with `placement`, its object's
    /// placement. The common answer, nothing to do, is found here without the call.
    void SyncSlot(int index, bool placement = true) {
        ColliderSlot& slot = *slots[index];
        const Collider* collider = slot.collider.get();
        if (collider != nullptr && !slot.settingsWritten &&
            GameObject::layerChanges() == layerChangesSeen &&
            (!placement || ChainMatches(slot.chain, collider->transform()))) {
            return;
        }
        SyncSlotChanges(index, placement);
    }
    /// SyncSlot past its common answer: brings the slot up to date with what changed.
    void SyncSlotChanges(int index, bool placement);
    /// Notes that a setting of the collider was written (see ColliderSlot::settingsWritten).
    void NoteSettingsWritten(const Collider& collider);
    /// Notes the colliders whose object's layer changed since the last look, when any did.
    void NoteLayerChanges() {
        if (GameObject::layerChanges() != layerChangesSeen)
            NoteChangedLayers();
    }
    void NoteChangedLayers();
    /// Brings the shapes and filters of the colliders whose settings were written up to date,
    /// in slot order.
    void ApplyWrittenSettings();
    void RebuildGroups();
    void Rebuild();
    void Step(float dt);
    void CreateWorld();
    void DestroyWorld();
    void FreeSlot(int index);
    /// Has the broadphase search for new pairs as objects move only while there are bodies.
    void CollectPairsIfBodies();
    void DetachCollider(int index);

    // Queries (each syncs first).
    /// `nearSlot`: a controller's slot whose kept still neighbours (see ColliderSlot::
    /// StillNear) may stand in for the index's still objects when they hold the ray.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                 std::uint32_t mask, QueryTriggerInteraction triggers, QueryHit& hit,
                 int ignoreSlot = -1, bool sync = true, int nearSlot = -1);
    /// Raycast(origin, dir, maxDistance, every layer, triggers ignored, hit, ignoreSlot, no
    /// sync) for a unit `dir` (a controller's ground ray during its move), answered from the
    /// near list in line when it holds the ray (as ForEachNear answers it there).
    bool NearRaycast(const Vector3& origin, const Vector3& dir, float maxDistance, int ignoreSlot,
                     QueryHit& hit);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                    float maxDistance, std::uint32_t mask, QueryTriggerInteraction triggers,
                    QueryHit& hit);
    int Overlap(const OverlapProbe& probe, std::span<Ref<Collider>> results, std::uint32_t mask,
                QueryTriggerInteraction triggers);
    /// The hit's handles and values; in line, as a ray's fields are a good part of its cost.
    void FillHit(const QueryHit& in, RaycastHit& out) const {
        const ColliderSlot& slot = *slots[std::size_t(in.slot)];
        out.collider = slot.collider;
        Collider* collider = slot.collider.get();
        out.gameObject = collider ? Ref<GameObject>(collider->gameObject()) : Ref<GameObject>();
        out.transform = collider ? Ref<Transform>(collider->transform()) : Ref<Transform>();
        out.point = in.point;
        out.normal = in.normal;
        out.distance = in.distance;
    }
    bool HitsTriggers(QueryTriggerInteraction triggers) const {
        return triggers == QueryTriggerInteraction::Collide ||
               (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    }

    // Character controller motion (CharacterController.cpp).
    CollisionFlags MoveController(CharacterController& controller, const Vector3& delta,
                                  bool simple, float dt);

    // Slot internals.
    void BuildShape(ColliderSlot& slot, Collider& collider);
    /// Places the slot's object at its pose; `moved`: it moved while in the world (the query
    /// index then counts it among the moving objects), not merely got a rebuilt shape.
    void PlaceObject(ColliderSlot& slot, bool moved = true);
    void InsertObject(ColliderSlot& slot, int index);
    void EraseObject(ColliderSlot& slot);
    void AttachBodies(GameObject& object);
    void BuildBody(BodySlot& body, int index);
    void InsertBody(BodySlot& body);
    void EraseBody(BodySlot& body);
    void SyncBody(BodySlot& body, int index);
    /// Whether the chain's placements are as recorded (then recorded as of now). The common
    /// answer, a chain untouched since recorded, is found here without the call.
    static bool ChainMatches(ChainCache& cache, const Transform& transform) {
        // No write and no reparenting on the chain since recorded: the same placements.
        const Transform* u = &transform;
        int depth = 0;
        for (; u != nullptr && depth < cache.depth && u->placementVersion() <= cache.recordedAt;
             u = u->parent()) {
            ++depth;
        }
        if (u == nullptr && depth == cache.depth)
            return true;
        return ChainPlacementsMatch(cache, transform);
    }
    /// ChainMatches for a chain written to since recorded: compares the written links.
    static bool ChainPlacementsMatch(ChainCache& cache, const Transform& transform);
    /// Records the chain's placements as of now, and watches its transforms (see
    /// UnwatchedAlone). A root recorded before as a root (a controller after its move, the
    /// usual one) is recorded here without the walk: it is watched already.
    void RecordChain(ChainCache& cache, const Transform& transform) {
        PoseLink& link = cache.links[0];
        if (cache.depth == 1 && transform.parent() == nullptr &&
            link.index == transform.handleIndex() &&
            link.generation == transform.handleGeneration()) {
            cache.recordedAt = Transform::placementClock();
            link.position = transform.localPosition();
            link.rotation = transform.localRotation();
            link.scale = transform.localScale();
            return;
        }
        RecordChainWalk(cache, transform);
    }
    /// RecordChain past its common answer: walks the chain.
    void RecordChainWalk(ChainCache& cache, const Transform& transform);
    /// Syncs the colliders of the group whose transforms changed at or after epoch `since`, all
    /// of them when its parent's chain moved. A still group, the usual one at every walk, is
    /// passed over here without the call.
    void SyncGroup(ColliderGroup& group, std::uint64_t since) {
        bool all = false;
        if (group.parent.rawGeneration() != 0) {
            Transform* parent = group.parent.get();
            if (parent == nullptr) {
                groupsDirty = true;  // the parent is gone (its children with it, or moved away)
                all = true;
            } else if (!ChainMatches(group.chain, *parent)) {
                RecordChain(group.chain, *parent);  // the parent or one above it moved
                all = true;
            } else if (parent->subtreeChangeEpoch() < since) {
                return;  // nothing at or below the parent changed
            }
        }
        SyncGroupSlots(group, since, all);
    }
    /// The colliders of a group changed at or after `since` (every one with `all`), synced.
    void SyncGroupSlots(const ColliderGroup& group, std::uint64_t since, bool all);
    /// Delivers the step's trigger enters and first contacts. A step with none, the usual one,
    /// returns here without the call.
    void DeliverEvents() {
        if (!triggerEnters.empty() || !contactEnters.empty())
            DeliverEnters();
    }
    void DeliverEnters();
    void DetectTriggers();
    /// Whether a solid mover's last trigger test still holds (see ColliderSlot::lastTriggers).
    bool TriggersAsBefore(const ColliderSlot& mover, const btCollisionObject& object);
    /// Whether a solid mover is inside a box no trigger meets (see ColliderSlot::clearLo),
    /// looking for a new one, with room to move, when it left the last.
    bool ClearOfTriggers(ColliderSlot& mover, const btCollisionObject& object);
    /// Whether the object of a solid mover lies inside the box ClearOfTriggers last found clear
    /// in the current index build, with the same shape and basis. The index must be current
    /// and its triggers still. `unturned`: the object is a controller's, whose basis is always
    /// the same identity (see PlaceObject and Unturned), so it is not compared.
    bool InClearBox(const ColliderSlot& mover, const btCollisionObject& object,
                    bool unturned = false) const {
        const btTransform& pose = object.getWorldTransform();
        const btVector3& origin = pose.getOrigin();
        return mover.clearIndex == rayIndexBuilds &&
               mover.clearShape == object.getCollisionShape() && mover.clearLo.x() <= origin.x() &&
               mover.clearLo.y() <= origin.y() && mover.clearLo.z() <= origin.z() &&
               origin.x() <= mover.clearHi.x() && origin.y() <= mover.clearHi.y() &&
               origin.z() <= mover.clearHi.z() &&
               (unturned || SameBytes(mover.clearBasis, pose.getBasis()));
    }
    /// memcmp(&a, &b, sizeof(btMatrix3x3)) == 0, word by word in line instead of a call.
    static bool SameBytes(const btMatrix3x3& a, const btMatrix3x3& b) {
        static_assert(sizeof(btMatrix3x3) == 6 * sizeof(std::uint64_t));
        const auto differ = [&](std::size_t word) {
            std::uint64_t wa, wb;
            std::memcpy(&wa, reinterpret_cast<const char*>(&a) + word * sizeof wa, sizeof wa);
            std::memcpy(&wb, reinterpret_cast<const char*>(&b) + word * sizeof wb, sizeof wb);
            return wa ^ wb;
        };
        return (differ(0) | differ(1) | differ(2) | differ(3) | differ(4) | differ(5)) == 0;
    }
    /// A solid controller's clear box (see ColliderSlot::clearLo) kept beside its place in
    /// the movers list: a step passes over a controller still inside it by a few compares,
    /// without reaching its slot, and over one whose object was not placed since it was last
    /// seen inside by one (Bullet counts every setWorldTransform and setCollisionShape of an
    /// object, and every pose write here goes through them). Its object stays alive while the
    /// index build it was found in stands (taking an object out of the world or rebuilding its
    /// shape starts a new one).
    struct ClearWatch {
        int slot = -1;
        std::uint64_t build = 0;  // the slot's clearIndex when copied; 0: none
        const btCollisionObject* object = nullptr;
        int revision = 0;  // the object's update revision when last seen inside
        const btCollisionShape* shape = nullptr;
        btVector3 lo{0, 0, 0};
        btVector3 hi{0, 0, 0};
        /// InClearBox of the controller, as of the copy, for the current index build with
        /// still triggers.
        bool Holds() const {
            if (object->getCollisionShape() != shape)
                return false;
            const btVector3& origin = object->getWorldTransform().getOrigin();
            return lo.x() <= origin.x() && lo.y() <= origin.y() && lo.z() <= origin.z() &&
                   origin.x() <= hi.x() && origin.y() <= hi.y() && origin.z() <= hi.z();
        }
    };
    std::vector<ClearWatch> clearWatch;        // parallel to movers
    std::vector<std::uint32_t> pendingMovers;  // scratch of DetectTriggers: places in movers
    /// Copies a controller mover's clear box into clearWatch[k].
    void WatchClearBox(std::size_t k, int slotIndex, const ColliderSlot& mover,
                       const btCollisionObject& object);
    void ScanManifolds();
    static void TickCallback(btDynamicsWorld* world, btScalar timeStep);

    Scene& scene;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<ColliderSlot>> slots;  // index = slot id; null: free
    std::vector<int> freeSlots;
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<int> freeBodies;
    std::uint64_t nextOrder = 1;
    std::vector<ColliderGroup> groups;
    bool groupsDirty = true;
    std::vector<int> freshSlots;         // added since the last step: fully checked at every sync
    std::vector<int> writtenSlots;       // noted with settingsWritten since the last step
    std::vector<int> applyingSlots;      // scratch of ApplyWrittenSettings
    std::uint64_t layerChangesSeen = 0;  // GameObject::layerChanges() at the last look
    std::vector<int> movers;             // controllers and body shapes: tested against triggers
    // Controllers moving alone. A controller's move changes the placement of its own object;
    // when no other transform changed since the last sync, the walk over the groups would only
    // find the colliders that move stamped (those of its object and its ancestors), so the next
    // sync checks just those. The placement clock tells: it did not advance since the sync, or
    // by one change, made to a controller (a script turning its racer after the move).
    std::uint64_t syncedClock = 0;      // Transform::placementClock() when last in sync
    std::uint64_t syncedParenting = 0;  // Transform::parentingRevision() then
    std::vector<int> ownMoves;          // controllers moved alone since the last sync
    std::vector<int> ownChecks;         // scratch: the colliders those moves stamped
    bool groupChainsRecorded = false;   // every group's parent chain was recorded by a walk
    std::uint64_t chainsRevision = 0;  // Transform::parentingRevision() when chainSlots were listed
    bool chainsDirty = true;           // chainSlots need listing again (groups rebuilt)
    /// Whether the only placement changes since the last sync are moves of the controllers in
    /// ownMoves (adding the one a single unknown change was made to).
    bool ControllersMovedAlone();
    /// Whether a move of this controller may be checked alone at the next sync.
    bool MovesAlone(const ColliderSlot& controller) {
        return controller.kind == ColliderKind::CharacterController && groupChainsRecorded &&
               Transform::parentingRevision() == syncedParenting && ControllerChainsCurrent() &&
               !controller.carriesColliders;
    }
    /// Syncs the colliders the walk over the groups would find after the moves in ownMoves.
    void SyncOwnMoves();
    /// Lists the controllers' chainSlots again when the groups or the hierarchy changed since;
    /// false when the groups need rebuilding first.
    bool ControllerChainsCurrent() {
        if (groupsDirty)
            return false;
        if (!chainsDirty && chainsRevision == Transform::parentingRevision())
            return true;
        return ListControllerChains();
    }
    /// ControllerChainsCurrent past its common answer: lists every controller's chainSlots.
    bool ListControllerChains();
    /// Scratch of ListControllerChains: a transform on a controller's chain, its own or one
    /// above it (chainLinks), and its own alone (ownLinks).
    struct ChainLink {
        const Transform* transform;
        ColliderSlot* controller;
    };
    std::vector<ChainLink> chainLinks;
    std::vector<ChainLink> ownLinks;
    // Only unwatched transforms moved. Every transform of a recorded chain is watched (see
    // Transform::Watch): when the watched clock stood still since the last sync (past the
    // controllers' own moves, which recorded their chains themselves), no collider's chain
    // changed, and the walk over the groups, however many subtrees animated bones stamped,
    // would find every chain as recorded.
    std::uint64_t syncedWatched = 0;  // Transform::watchedClock() when last in sync
    bool deepChains = false;          // a chain was too deep to record: always walk
    /// Whether the walk over the groups would sync nothing: no watched transform changed but
    /// by the moves in ownMoves (whose chains those moves recorded), and no setting or layer
    /// waits.
    bool UnwatchedAlone() {
        // A walk visits the colliders whose subtrees changed (animated bones stamp their
        // objects' subtrees at every step); with their chains as recorded it syncs only those
        // whose settings or layer wait. A controller in ownMoves recorded its own chain as it
        // moved, and carried no collider (MovesAlone) whose chain that move changed; it cannot
        // carry one now without a reparenting or a new collider, which rebuilds the groups and
        // asks for a walk.
        return Transform::watchedClock() == syncedWatched && !deepChains && groupChainsRecorded &&
               Transform::parentingRevision() == syncedParenting && writtenSlots.empty() &&
               GameObject::layerChanges() == layerChangesSeen;
    }
    std::uint64_t syncEpoch = 0;  // transforms stamped at or after it changed since the last sync
    std::size_t colliderCount = 0;
    std::size_t bodyCount = 0;

    Vector3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    bool heightfieldBoxFastPath = true;  // see PhysicsWorld::setHeightfieldBoxFastPath
    bool pairSearchSkip = true;          // see PhysicsWorld::setPairSearchSkip

    // Enter detection: the pairs found in this step and in the previous one (sorted).
    std::vector<ContactRecord> triggerPairs, previousTriggerPairs;
    std::vector<ContactRecord> contactPairs, previousContactPairs;
    std::vector<ContactRecord> triggerEnters, contactEnters;

    // The query index: every object in the Bullet world by its collider's layer, so that a ray
    // tests only the layers of its mask and, within them, the bounds its segment reaches, and a
    // sweep or contact test only the objects whose bounds meet its own. Bullet's broadphase
    // walk (a long chain for a road of segments) is skipped whenever its order cannot matter:
    // a ray with one nearest hit, a sweep or an order-sensitive contact test with at most one
    // candidate, a contact test whose results are a set. Ties and heightfields take the walk.
    // Rebuilt after any change to the world's objects or their layers; the bounds are the
    // broadphase's own, read live.
    enum class RayAnswer { Hit, Miss, Undecided };
    RayAnswer IndexedRay(const Vector3& origin, const Vector3& dir, float length,
                         std::uint32_t mask, bool hitTriggers, int ignoreSlot, int nearSlot,
                         QueryHit& hit);
    /// The kept still neighbours of the controller at slot `nearSlot` when they list every still
    /// object meeting [lo, hi] (listed in the current index build for a box holding it), else
    /// null.
    const ColliderSlot::StillNear* KeptNear(int nearSlot, const btVector3& lo,
                                            const btVector3& hi) const {
        if (nearSlot < 0 || nearSlot >= int(slots.size()) || !slots[std::size_t(nearSlot)] ||
            !rayIndexOn || !world || rayIndexDirty) {
            return nullptr;
        }
        const ColliderSlot::StillNear& kept = slots[std::size_t(nearSlot)]->stillNear;
        return kept.build == rayIndexBuilds && BoxWithin(lo, hi, kept.lo, kept.hi) ? &kept
                                                                                   : nullptr;
    }
    /// ForEachNear's objects of the layers of `mask` meeting [lo, hi], for an order-free visit
    /// (a ray's nearest hit): the moving ones as they stand, the still ones from `kept`, and
    /// still objects of other layers, which `visit` must refuse by their layer itself.
    template <class Visit>
    void VisitKeptNear(std::uint32_t mask, const ColliderSlot::StillNear& kept, const btVector3& lo,
                       const btVector3& hi, Visit&& visit) const;
    void BuildRayIndex();
    /// The ray's nearest hit by Bullet's broadphase walk (for rays the index leaves undecided).
    /// Out of line, so that the indexed rays, nearly all of them, do not set up its frame.
    [[gnu::noinline]] bool WalkRay(const Vector3& origin, const Vector3& dir, float length,
                                   std::uint32_t mask, bool hitTriggers, int ignoreSlot,
                                   QueryHit& hit);
    /// Calls `visit(object)` for each world object of the `layers` whose bounds meet [lo, hi]
    /// until it returns false; false when the index is switched off (the caller takes Bullet's
    /// own walk).
    template <class Visit>
    bool ForEachNear(std::uint32_t layers, const btVector3& lo, const btVector3& hi, Visit&& visit);
    /// world->contactTest(&object, callback), by pair tests over the nearby objects the
    /// callback accepts: all of them when its results do not depend on their order, otherwise
    /// only when a single one is accepted.
    void ContactTest(btCollisionObject& object, btCollisionWorld::ContactResultCallback& callback,
                     bool orderFree);
    /// The order-free ContactTest of a solid mover, whose callback accepts only triggers: pair
    /// tests over the triggers whose bounds meet its own, never looking at the solids.
    void TriggerContactTest(btCollisionObject& object,
                            btCollisionWorld::ContactResultCallback& callback);
    /// world->contactPairTest(&mover, &trigger, callback) for a trigger test's callback, which
    /// reads only whether a point penetrates: an upright capsule against an unturned box whose
    /// geometry plainly meets or misses it (see CapsuleBoxContact) is answered without GJK, a
    /// meeting by one penetrating point.
    void TriggerPairTest(btCollisionObject& mover, btCollisionObject& trigger,
                         btCollisionWorld::ContactResultCallback& callback);
    /// world->updateSingleAabb(&object): the same bounds given to the broadphase, found without
    /// the virtual call for an unturned capsule (see ShapeBounds), and set in place while they
    /// stay inside the room the broadphase's tree keeps around them.
    void UpdateBounds(btCollisionObject& object);
    /// UpdateBounds of a controller's object, whose capsule is upright and never turned (see
    /// PlaceObject): its bounds are worked out without looking at its shape's type and basis.
    void UpdateControllerBounds(ColliderSlot& controller);
    /// The broadphase part of UpdateBounds, for bounds worked out as Bullet works them out.
    void SetBounds(btCollisionObject& object, btVector3 lo, btVector3 hi);
    /// See PhysicsWorld::BroadphaseLayout.
    std::string BroadphaseLayout() const;
    /// shape.getAabb(pose, lo, hi), by ShapeBounds while the shortcut is on.
    void Bounds(const btCollisionShape& shape, const btTransform& pose, btVector3& lo,
                btVector3& hi) const {
        if (boundsShortcut)
            ShapeBounds(shape, pose, lo, hi);
        else
            shape.getAabb(pose, lo, hi);
    }
    bool boundsShortcut = true;  // see PhysicsWorld::setBoundsShortcut
    /// world->convexSweepTest(&shape, from, to, callback, 0), by the one candidate's own test
    /// when the callback accepts at most one nearby object.
    void ConvexSweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                     btCollisionWorld::ConvexResultCallback& callback);
    /// One layer's objects: those that move (controllers, bodies, colliders placed again) and
    /// those that stood still since the index was built, sorted by the lower end of their
    /// bounds along queryAxis, with the running maximum of the upper ends. The still ones are
    /// also cut into equal cells along queryAxis, each listing (in that order) the objects
    /// whose bounds reach into it: a query within one cell looks only at that cell's objects.
    struct QueryLayer {
        std::vector<const btBroadphaseProxy*> moving;
        std::vector<const btBroadphaseProxy*> fixed;
        std::vector<float> fixedLow;
        std::vector<float> fixedReach;
        float cellOrigin = 0;
        float cellScale = 0;                   // cells per unit along queryAxis
        int lastCell = -1;                     // the number of cells less one; -1: no cells
        std::vector<std::uint32_t> cellStart;  // cell c lists cellItems[cellStart[c], [c + 1])
        /// The objects of each cell, in the order of `fixed` (the proxies themselves, so that
        /// a walk over a cell reads one pointer for each).
        std::vector<const btBroadphaseProxy*> cellItems;
        /// The cell of a coordinate along queryAxis, clamped to the cells (never decreasing
        /// with the coordinate, so an object meeting a query lies in a cell between the
        /// query's ends); -1 for NaN.
        int CellOf(float x) const {
            const float f = (x - cellOrigin) * cellScale;
            if (std::isnan(f))
                return -1;
            if (!(f > 0))
                return 0;
            if (f >= float(lastCell))
                return lastCell;
            return int(f);
        }
    };
    static void BuildCells(QueryLayer& layer, int axis);
    /// Calls `visit(object)` for each object of `layer` whose bounds meet [lo, hi] until it
    /// returns false; false when it did.
    template <class Visit>
    bool VisitLayer(const QueryLayer& layer, const btVector3& lo, const btVector3& hi,
                    Visit&& visit) const;
    std::array<QueryLayer, 32> queryLayers;
    /// The objects of every layer near one controller move, listed once for its several
    /// queries (see GatherNear): a query of every layer whose bounds lie within `lo`..`hi`
    /// walks this short list instead of the index, meeting the same objects in the same order.
    struct NearList {
        bool active = false;
        btVector3 lo, hi;
        std::uint64_t build = 0;  // the index build it was gathered from
        std::vector<const btBroadphaseProxy*> proxies;
        /// More than the slack a query within lo..hi widens its bounds by (see Widen): twice
        /// its fixed part and twice its part relative to the coordinates.
        btVector3 slack{0, 0, 0};
    };
    NearList nearList;
    /// Whether a query of every layer within [lo, hi] may walk the near list instead of the index.
    bool NearListHolds(const btVector3& lo, const btVector3& hi) const {
        return nearList.active && nearList.build == rayIndexBuilds &&
               BoxWithin(lo, hi, nearList.lo, nearList.hi);
    }
    /// The near list's walk for such a query: `visit` each object meeting [lo, hi], in order,
    /// until it returns false.
    template <class Visit>
    void VisitNearList(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
        for (const btBroadphaseProxy* proxy : nearList.proxies) {
            if (BoundsMeet(*proxy, lo, hi) &&
                !visit(*static_cast<btCollisionObject*>(proxy->m_clientObject))) {
                return;
            }
        }
    }
    /// Lists the objects (but `skip`, which no query of the move looks at) whose bounds meet
    /// [lo, hi] into nearList until EndNear, in the order VisitLayer meets them: the moving ones
    /// as they stand now, the still ones from `kept` while [lo, hi] lies within its box in the
    /// current index build (listed there again, with room around [lo, hi], when not).
    void GatherNear(const btVector3& lo, const btVector3& hi, const btCollisionObject* skip,
                    ColliderSlot::StillNear& kept);
    /// How far the box of a controller's kept still neighbours reaches past the box its move
    /// asked for, world units: a controller moves a few centimetres a step, so one listing
    /// serves dozens of moves, and the list stays a few objects long.
    static constexpr btScalar kStillNearRoom = 1.0f;
    /// The still part of VisitLayer's walk: the objects of `layer`'s still list whose bounds
    /// meet [lo, hi], in the order VisitLayer meets them (from the last in the list to the
    /// first, whether it walks a cell or the sorted list), each passed to `visit`.
    template <class Visit>
    void VisitStill(const QueryLayer& layer, const btVector3& lo, const btVector3& hi,
                    Visit&& visit) const;
    /// The still part of both: calls `visit(proxy)` for each still object meeting [lo, hi] in
    /// VisitLayer's order until it returns false; false when it did.
    template <class Visit>
    bool WalkStill(const QueryLayer& layer, const btVector3& lo, const btVector3& hi,
                   Visit&& visit) const;
    void EndNear() { nearList.active = false; }
    /// Whether [lo, hi], widened past the rounding slack any query within the near list adds
    /// to its own bounds, lies within the near list and meets none of its objects: then a
    /// query of every layer whose bounds lie in [lo, hi] (a controller's sweep or contact test
    /// there) meets nothing.
    bool NothingNear(const btVector3& lo, const btVector3& hi) const {
        if (rayIndexDirty || !rayIndexOn)
            return false;
        const btVector3 wideLo = lo - nearList.slack;
        const btVector3 wideHi = hi + nearList.slack;
        if (!NearListHolds(wideLo, wideHi))
            return false;
        for (const btBroadphaseProxy* proxy : nearList.proxies) {
            if (BoundsMeet(*proxy, wideLo, wideHi))
                return false;
        }
        return true;
    }
    static bool BoundsMeet(const btBroadphaseProxy& proxy, const btVector3& lo,
                           const btVector3& hi) {
        return !(proxy.m_aabbMin.x() > hi.x() || proxy.m_aabbMax.x() < lo.x() ||
                 proxy.m_aabbMin.y() > hi.y() || proxy.m_aabbMax.y() < lo.y() ||
                 proxy.m_aabbMin.z() > hi.z() || proxy.m_aabbMax.z() < lo.z());
    }
    QueryLayer triggerLayer;  // the triggers of every layer, for the trigger tests of solid movers
    QueryLayer everyLayer;    // the objects of every layer, for queries whose mask takes them all
    std::uint32_t rayLayersUsed = 0;
    int queryAxis = 2;  // the axis along which the still objects spread the most
    bool rayIndexDirty = true;
    std::uint64_t rayIndexBuilds = 0;  // counts BuildRayIndex runs
    bool triggersStill = false;        // no trigger moves or changes shape while the index stands
    bool rayIndexOn = true;            // see PhysicsWorld::setQueryIndex

    // Reused by queries so that they allocate nothing.
    std::unique_ptr<btSphereShape> sphereProbe;
    std::unique_ptr<btBoxShape> boxProbe;
    std::unique_ptr<btCollisionObject> probeObject;
    std::vector<int> overlapScratch;
    std::vector<const btCollisionObject*> overlapCandidates;
};

template <class Visit>
bool PhysicsCore::VisitLayer(const QueryLayer& layer, const btVector3& lo, const btVector3& hi,
                             Visit&& visit) const {
    for (const btBroadphaseProxy* proxy : layer.moving) {
        if (BoundsMeet(*proxy, lo, hi) &&
            !visit(*static_cast<btCollisionObject*>(proxy->m_clientObject))) {
            return false;
        }
    }
    return WalkStill(layer, lo, hi, [&](const btBroadphaseProxy* proxy) {
        return visit(*static_cast<btCollisionObject*>(proxy->m_clientObject));
    });
}

template <class Visit>
void PhysicsCore::VisitStill(const QueryLayer& layer, const btVector3& lo, const btVector3& hi,
                             Visit&& visit) const {
    WalkStill(layer, lo, hi, [&](const btBroadphaseProxy* proxy) {
        visit(proxy);
        return true;
    });
}

template <class Visit>
bool PhysicsCore::WalkStill(const QueryLayer& layer, const btVector3& lo, const btVector3& hi,
                            Visit&& visit) const {
    const float low = lo[queryAxis];
    const float high = hi[queryAxis];
    // Within one cell: its objects, in the order of the walk below.
    if (layer.lastCell >= 0) {
        const int cell = layer.CellOf(low);
        if (cell >= 0 && cell == layer.CellOf(high)) {
            const btBroadphaseProxy* const* first = layer.cellItems.data() + layer.cellStart[cell];
            for (const btBroadphaseProxy* const* at =
                     layer.cellItems.data() + layer.cellStart[cell + 1];
                 at != first;) {
                const btBroadphaseProxy* proxy = *--at;
                if (BoundsMeet(*proxy, lo, hi) && !visit(proxy))
                    return false;
            }
            return true;
        }
    }
    // Still objects starting at or before `high`, back to where none reaches `low`.
    std::size_t i =
        std::size_t(std::upper_bound(layer.fixedLow.begin(), layer.fixedLow.end(), high) -
                    layer.fixedLow.begin());
    while (i > 0 && layer.fixedReach[i - 1] >= low) {
        --i;
        const btBroadphaseProxy* proxy = layer.fixed[i];
        if (BoundsMeet(*proxy, lo, hi) && !visit(proxy))
            return false;
    }
    return true;
}

template <class Visit>
void PhysicsCore::VisitKeptNear(std::uint32_t mask, const ColliderSlot::StillNear& kept,
                                const btVector3& lo, const btVector3& hi, Visit&& visit) const {
    const auto visitMoving = [&](const QueryLayer& layer) {
        for (const btBroadphaseProxy* proxy : layer.moving) {
            if (BoundsMeet(*proxy, lo, hi) &&
                !visit(*static_cast<btCollisionObject*>(proxy->m_clientObject))) {
                return false;
            }
        }
        return true;
    };
    std::uint32_t layers = mask & rayLayersUsed;
    if (layers == rayLayersUsed) {
        if (!visitMoving(everyLayer))
            return;
    } else {
        for (; layers != 0; layers &= layers - 1) {
            if (!visitMoving(queryLayers[std::size_t(std::countr_zero(layers))]))
                return;
        }
    }
    for (const btBroadphaseProxy* proxy : kept.proxies) {
        if (BoundsMeet(*proxy, lo, hi) &&
            !visit(*static_cast<btCollisionObject*>(proxy->m_clientObject))) {
            return;
        }
    }
}

template <class Visit>
bool PhysicsCore::ForEachNear(std::uint32_t layers, const btVector3& lo, const btVector3& hi,
                              Visit&& visit) {
    if (!rayIndexOn || !world)
        return false;
    if (rayIndexDirty)
        BuildRayIndex();
    layers &= rayLayersUsed;
    if (layers == rayLayersUsed) {
        if (NearListHolds(lo, hi)) {
            VisitNearList(lo, hi, visit);
            return true;
        }
        VisitLayer(everyLayer, lo, hi, visit);  // one walk instead of one per layer
        return true;
    }
    for (; layers != 0; layers &= layers - 1) {
        if (!VisitLayer(queryLayers[std::size_t(std::countr_zero(layers))], lo, hi, visit))
            return true;
    }
    return true;
}

}  // namespace detail
}  // namespace engine
