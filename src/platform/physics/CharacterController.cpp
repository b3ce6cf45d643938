#include "CharacterController.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Time.h"
#include "../engine/Transform.h"
#include "PhysicsCore.h"
#include "PhysicsWorld.h"

namespace engine {

void CharacterController::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("radius", radius_, {"capsule radius", "local units"});
    v.Field("height", height_, {"capsule height, caps included", "local units"});
    v.Field("skinWidth", skinWidth, {"gap kept to what the capsule touches", "world units"});
    v.Field("slopeLimit", slopeLimit, {"steepest walkable ground", "degrees"});
    v.Field("stepOffset", stepOffset, {"highest ledge climbed", "world units"});
}

bool CharacterController::SimpleMove(const Vector3& velocityPerSecond) {
    const float dt = Time::deltaTime();
    if (isActiveAndEnabled() && dt > 0) {
        gameObject().scene().System<PhysicsWorld>().core().MoveController(
            *this, velocityPerSecond * dt, true, dt);
    }
    return grounded_;
}

CollisionFlags CharacterController::Move(const Vector3& delta) {
    if (!isActiveAndEnabled())
        return CollisionFlags::None;
    return gameObject().scene().System<PhysicsWorld>().core().MoveController(*this, delta, false,
                                                                             Time::deltaTime());
}

bool CharacterController::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                                  float maxDistance, std::uint32_t layerMask,
                                  QueryTriggerInteraction triggers) const {
    detail::PhysicsCore& core = gameObject().scene().System<PhysicsWorld>().core();
    // Only the slot's number is passed: it is looked up after the ray's sync, which may free
    // it, and any slot's kept neighbours are told valid by their index build and box alone.
    detail::QueryHit found;
    if (!core.Raycast(origin, direction, maxDistance, layerMask, triggers, found, -1, true,
                      detail::PhysicsCore::SlotNumber(*this))) {
        return false;
    }
    core.FillHit(found, hit);
    return true;
}

namespace detail {

namespace {

/// How far past the skin a grounded controller still finds its ground, world units.
constexpr float kGroundTolerance = 0.02f;

/// What a controller's sweeps and overlaps meet: solid colliders other than its own object's.
const ColliderSlot* Blocks(const PhysicsCore& core, const btCollisionObject* object, int self,
                           const GameObject* owner) {
    const ColliderSlot* slot = core.ShapedSlot(*object, self);
    if (!slot || slot->isTrigger || !core.DetectsCollisions(*slot))
        return nullptr;
    const Collider* c = slot->collider.get();
    if (!c || &c->gameObject() == owner)
        return nullptr;
    return slot;
}

struct ControllerSweep final : btCollisionWorld::ClosestConvexResultCallback {
    ControllerSweep(const PhysicsCore& core, int self, const GameObject* owner,
                    const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), core_(core), self_(self), owner_(owner) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(core_, static_cast<const btCollisionObject*>(proxy->m_clientObject), self_,
                      owner_) != nullptr;
    }
    const PhysicsCore& core_;
    int self_;
    const GameObject* owner_;
};

struct Penetration final : btCollisionWorld::ContactResultCallback {
    Penetration(const PhysicsCore& core, int self, const GameObject* owner,
                const btCollisionObject* object)
        : core_(core), self_(self), owner_(owner), object_(object) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(core_, static_cast<const btCollisionObject*>(proxy->m_clientObject), self_,
                      owner_) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d >= deepest)
            return 0;
        deepest = d;
        // The normal points from the second object towards the first.
        const Vector3 n = FromBt(cp.m_normalWorldOnB);
        push = a->getCollisionObject() == object_ ? n : -n;
        return 0;
    }
    const PhysicsCore& core_;
    int self_;
    const GameObject* owner_;
    const btCollisionObject* object_;
    float deepest = 0;
    Vector3 push{0, 0, 0};
};

struct SweepHit {
    bool hit = false;
    float distance = 0;
    Vector3 normal{0, 1, 0};
};

/// One controller move: depenetration, then sweep-and-slide (see CharacterController.h).
class ControllerMotion {
public:
    /// `minWalkY`: the cosine of the controller's slope limit.
    ControllerMotion(PhysicsCore& core, ColliderSlot& slot, int index, CharacterController& cc,
                     float minWalkY)
        : core_(core),
          slot_(slot),
          index_(index),
          owner_(&cc.gameObject()),
          shape_(static_cast<btConvexShape*>(slot.shape.get())),
          extent_(slot.radius, slot.radius + slot.halfHeight, slot.radius),
          skin_(std::max(cc.skinWidth, 1e-3f)),
          stepOffset_(std::max(cc.stepOffset, 0.0f)),
          minWalkY_(minWalkY) {}

    /// Whether nothing listed near the move reaches the capsule anywhere between `from` and
    /// `to` (see PhysicsCore::NothingNear): a sweep or contact test there would meet nothing.
    bool Clear(const Vector3& from, const Vector3& to) const {
        return core_.NothingNear(ToBt(glm::min(from, to)) - extent_,
                                 ToBt(glm::max(from, to)) + extent_);
    }

    /// Walkable ground straight below `from` within `length`, as a sweep result (no hit when
    /// what the ray finds is too steep).
    SweepHit RayDown(const Vector3& from, float length) const {
        SweepHit out;
        QueryHit hit;
        if (!core_.NearRaycast(from, Vector3(0, -1, 0), length, index_, hit))
            return out;
        if (hit.normal.y < minWalkY_)
            return out;
        const Collider* c = core_.slots[hit.slot]->collider.get();
        if (!c || &c->gameObject() == owner_ ||
            (core_.slots[hit.slot]->body >= 0 &&
             !core_.bodies[core_.slots[hit.slot]->body]->detectCollisions)) {
            return out;
        }
        out.hit = true;
        out.distance = hit.distance;
        out.normal = hit.normal;
        return out;
    }

    SweepHit Sweep(const Vector3& from, const Vector3& to) const {
        SweepHit out;
        if (Clear(from, to))
            return out;
        const float len = glm::length(to - from);
        if (len < 1e-7f)
            return out;
        const btVector3 f = ToBt(from), t = ToBt(to);
        ControllerSweep cb(core_, index_, owner_, f, t);
        core_.ConvexSweep(*shape_, Unturned(f), Unturned(t), cb);
        if (!cb.hasHit())
            return out;
        out.hit = true;
        out.distance = cb.m_closestHitFraction * len;
        Vector3 n = FromBt(cb.m_hitNormalWorld);
        const float nl = glm::length(n);
        n = nl > 0 ? n / nl : -(to - from) / len;
        if (glm::dot(n, to - from) > 0)
            n = -n;
        out.normal = n;
        return out;
    }

    /// Pushes the capsule out of solids it overlaps (sweeps cannot see those).
    Vector3 Depenetrate(Vector3 pos) {
        btCollisionObject& object = *slot_.object;
        for (int i = 0; i < 4; ++i) {
            object.setWorldTransform(Unturned(ToBt(pos)));
            if (Clear(pos, pos))
                break;  // in open space: no contact to be pushed out of
            Penetration pen(core_, index_, owner_, &object);
            core_.ContactTest(object, pen, false);  // the deepest point: ties go by order
            if (pen.deepest >= -1e-5f)
                break;
            pos += pen.push * (-pen.deepest + 1e-4f);
        }
        return pos;
    }

    void Classify(const Vector3& n) {
        if (n.y >= minWalkY_) {
            flags = flags | CollisionFlags::Below;
            grounded = true;
        } else if (n.y <= -0.5f) {
            flags = flags | CollisionFlags::Above;
        } else {
            flags = flags | CollisionFlags::Sides;
        }
    }

    /// Climbs a ledge up to stepOffset high: up, across, down onto walkable ground.
    bool StepUp(Vector3& pos, const Vector3& across) {
        const float len = glm::length(across);
        if (stepOffset_ <= 0 || len < 1e-5f)
            return false;
        const Vector3 up(0, 1, 0);
        const SweepHit rise = Sweep(pos, pos + up * (stepOffset_ + skin_));
        const float lift = rise.hit ? std::max(0.0f, rise.distance - skin_) : stepOffset_;
        if (lift < 1e-4f)
            return false;
        const Vector3 high = pos + up * lift;
        const Vector3 dir = across / len;
        const SweepHit ahead = Sweep(high, high + dir * (len + skin_));
        const float advance = ahead.hit ? std::max(0.0f, ahead.distance - skin_) : len;
        if (advance < 1e-4f)
            return false;
        const Vector3 over = high + dir * advance;
        const SweepHit land = Sweep(over, over - up * (lift + skin_));
        if (!land.hit || land.normal.y < minWalkY_)
            return false;
        pos = over - up * std::max(0.0f, land.distance - skin_);
        flags = flags | CollisionFlags::Below;
        grounded = true;
        return true;
    }

    /// Moves along `delta`, stopping a skin short of what it hits and sliding along it.
    Vector3 Slide(Vector3 pos, Vector3 delta, bool allowStep) {
        for (int i = 0; i < 3; ++i) {
            const float len = glm::length(delta);
            if (len < 1e-6f)
                break;
            const Vector3 dir = delta / len;
            const SweepHit hit = Sweep(pos, pos + dir * (len + skin_));
            if (!hit.hit) {
                pos += delta;
                break;
            }
            const float move = std::clamp(hit.distance - skin_, 0.0f, len);
            pos += dir * move;
            Classify(hit.normal);
            Vector3 left = dir * (len - move);
            const bool steep = hit.normal.y < minWalkY_ && hit.normal.y > -0.5f;
            if (steep && allowStep && StepUp(pos, Vector3(left.x, 0, left.z)))
                break;
            left -= hit.normal * glm::dot(left, hit.normal);
            // A wall too steep to walk does not lift the capsule.
            if (steep && left.y > 0)
                left.y = 0;
            delta = left;
        }
        return pos;
    }

    /// Depenetrate, then Slide along `delta`. The capsule's start lies within the bounds of the
    /// slide's first sweep: when that sweep's way is clear (see Clear), so is the start, and
    /// one look answers both.
    Vector3 DepenetrateAndSlide(const Vector3& pos, const Vector3& delta, bool allowStep) {
        const float len = glm::length(delta);
        if (len >= 1e-6f) {
            const Vector3 dir = delta / len;
            if (Clear(pos, pos + dir * (len + skin_))) {
                slot_.object->setWorldTransform(Unturned(ToBt(pos)));  // as Depenetrate leaves it
                return pos + delta;
            }
        }
        return Slide(Depenetrate(pos), delta, allowStep);
    }

    CollisionFlags flags = CollisionFlags::None;
    bool grounded = false;

private:
    PhysicsCore& core_;
    ColliderSlot& slot_;
    int index_;
    const GameObject* owner_;
    btConvexShape* shape_;
    btVector3 extent_;  // the capsule's half size (it is never turned)
    float skin_;
    float stepOffset_;
    float minWalkY_;

public:
    float skin() const { return skin_; }
    float minWalkY() const { return minWalkY_; }
};

}  // namespace

CollisionFlags PhysicsCore::MoveController(CharacterController& cc, const Vector3& delta,
                                           bool simple, float dt) {
    Sync();
    ColliderSlot* slot = SlotOf(cc);
    if (!slot || !slot->inWorld || !slot->object)
        return CollisionFlags::None;
    const int index = cc.slot_;
    Transform& t = cc.transform();
    const Vector3 startPivot = slot->pivot;
    const Vector3 offset = FromBt(slot->shapePose.getOrigin()) - startPivot;
    const std::uint32_t slopeBits = std::bit_cast<std::uint32_t>(cc.slopeLimit);
    if (!cc.minWalkYKnown_ || cc.minWalkYFor_ != slopeBits) {
        cc.minWalkY_ = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)));
        cc.minWalkYFor_ = slopeBits;
        cc.minWalkYKnown_ = true;
    }
    ControllerMotion motion(*this, *slot, index, cc, cc.minWalkY_);
    const bool wasGrounded = cc.grounded_;
    // Every query of the move (depenetration, sweeps, the ground ray) stays near the capsule:
    // the objects around it are looked up once. A query reaching further searches the index.
    {
        btVector3 lo, hi;
        // Bounds of the upright, unturned capsule it always is (see UpdateControllerBounds).
        if (boundsShortcut) {
            UnturnedCapsuleBounds(static_cast<const btCapsuleShape&>(*slot->shape),
                                  slot->shapePose.getOrigin(), lo, hi);
        } else {
            Bounds(*slot->shape, slot->shapePose, lo, hi);
        }
        const float fallReach = (cc.fallSpeed_ + std::max(0.0f, -gravity.y) * dt) * dt;
        const float reach = glm::length(delta) + motion.skin() + std::max(cc.stepOffset, 0.0f) +
                            std::max(fallReach, 0.0f) + kGroundTolerance + 0.05f;
        const btVector3 margin =
            btVector3(reach, reach, reach) + (lo.absolute() + hi.absolute()) * 1e-4f;
        GatherNear(lo - margin, hi + margin, slot->object.get(), slot->stillNear);
    }
    struct NearScope {
        PhysicsCore& core;
        ~NearScope() { core.EndNear(); }
    } nearScope{*this};

    // A simple move walks its level part, then falls.
    const Vector3 walk = simple ? Vector3(delta.x, 0, delta.z) : delta;
    Vector3 pos = motion.DepenetrateAndSlide(startPivot + offset, walk, wasGrounded);
    if (simple) {
        // Gravity: a fall speed that grows while airborne and is reset on walkable ground.
        cc.fallSpeed_ += std::max(0.0f, -gravity.y) * dt;
        const float fall = cc.fallSpeed_ * dt;
        const Vector3 down(0, -1, 0);
        // Probed a little past the skin, so that a seam or rounding does not count as a drop.
        const float reach = fall + motion.skin() + kGroundTolerance;
        // Fast path for the common case, running on level ground with nothing in the way: a ray
        // from the capsule's lowest point. After touching anything, and on slopes, edges and
        // steps (the ray finds nothing walkable near enough), the full sweep.
        SweepHit ground;
        if (motion.flags == CollisionFlags::None) {
            ground = motion.RayDown(pos - Vector3(0, slot->halfHeight + slot->radius, 0),
                                    fall + motion.skin() + kGroundTolerance * 0.5f);
        }
        if (!ground.hit)
            ground = motion.Sweep(pos, pos + down * reach);
        if (ground.hit && ground.distance > fall + motion.skin() + kGroundTolerance * 0.5f) {
            pos += down * fall;  // only the tolerance reached it: still airborne
        } else if (ground.hit && ground.normal.y >= motion.minWalkY()) {
            pos += down * std::max(ground.distance - motion.skin(), -motion.skin());
            motion.Classify(ground.normal);
        } else if (ground.hit) {
            const float move = std::max(0.0f, ground.distance - motion.skin());
            pos += down * move;
            motion.flags = motion.flags | CollisionFlags::Below;
            pos = motion.Slide(pos, down * (fall - move), false);  // slides down the slope
        } else {
            pos += down * fall;
        }
    }
    if (motion.grounded)
        cc.fallSpeed_ = 0;

    // In sync before this move, and nothing else moves with it: the next sync needs only check
    // the colliders it stamps (see PhysicsCore::ownMoves).
    const bool movesAlone =
        Transform::placementClock() == syncedClock && ownMoves.empty() && MovesAlone(*slot);
    const Vector3 pivot = pos - offset;
    t.setPosition(pivot);
    // Where the transform puts it (a child's placement goes through its parent's).
    const Vector3 placed = t.position();
    cc.grounded_ = motion.grounded;
    cc.flags_ = motion.flags;
    cc.velocity_ = dt > 0 ? (placed - startPivot) / dt : Vector3(0, 0, 0);
    // The cache follows the move, so the next sync does not count it as a script move. The
    // rotation stays what the sync at the start of the move found: only the position changed.
    RecordChain(slot->chain, t);
    slot->pivot = placed;
    slot->shapePose.setOrigin(ToBt(slot->pivot + offset));
    slot->object->setWorldTransform(slot->shapePose);
    UpdateControllerBounds(*slot);
    if (movesAlone) {
        syncedClock = Transform::placementClock();
        syncedWatched = Transform::watchedClock();
        ownMoves.push_back(index);
    }
    return motion.flags;
}

}  // namespace detail
}  // namespace engine
