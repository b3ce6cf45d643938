// Ray, sphere-cast and overlap queries of PhysicsCore.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "../engine/GameObject.h"
#include "PhysicsCore.h"
#include "ShapeTests.h"

namespace engine::detail {

namespace {

// Infinite rays are cut here: far beyond any level, short enough for float precision.
constexpr float kLongestRay = 1.0e5f;

/// Whether a query with this mask and trigger policy considers the collider at `index`.
/// One-way: only the collider's own layer is tested against the mask.
const ColliderSlot* Eligible(const PhysicsCore& core, const btCollisionObject* object,
                             std::uint32_t mask, bool hitTriggers, int ignore) {
    const ColliderSlot* slot = core.ShapedSlot(*object, ignore);
    if (!slot)
        return nullptr;
    if ((mask & (1u << (slot->layer & 31))) == 0)
        return nullptr;
    if (slot->isTrigger && !hitTriggers)
        return nullptr;
    if (slot->body >= 0 && core.bodies[slot->body] && !core.bodies[slot->body]->detectCollisions) {
        return nullptr;
    }
    return slot;
}

/// The identity basis (or its transpose) times `v`, to the bits of Bullet's product: each row's
/// (m0 * x + m1 * y) + m2 * z with its one and zeros in place (a one changes no factor; the
/// products with zero are kept, they carry the signs of zeros and NaNs into the sums).
[[gnu::always_inline]] inline Vector3 TimesIdentity(const Vector3& v) {
    constexpr float zero = 0.0f;
    return Vector3((v.x + zero * v.y) + zero * v.z, (zero * v.x + v.y) + zero * v.z,
                   (zero * v.x + zero * v.y) + v.z);
}

/// The exact ray test against a box or capsule collider (unit `dir`): the distance to where the
/// ray enters it, within `maxDistance`, and the surface normal there.
bool RayMeetsShape(const ColliderSlot& slot, const btCollisionObject& object, const Vector3& origin,
                   const Vector3& dir, float maxDistance, float& distance, Vector3& normal) {
    const btTransform& pose = slot.body >= 0 ? object.getWorldTransform() : slot.shapePose;
    // Into the shape's frame; the ray's unit length is kept by the pure rotation.
    const btVector3 localOrigin = pose.invXform(ToBt(origin));
    const btVector3 localDir = pose.getBasis().transpose() * ToBt(dir);
    const Vector3 o = FromBt(localOrigin);
    const Vector3 d = FromBt(localDir);
    Vector3 n;
    bool hit;
    if (slot.kind == ColliderKind::Box) {
        hit = RayBox(o, d, slot.halfExtents, maxDistance, distance, n);
    } else {
        hit = RayCapsule(o, d, slot.axis, slot.halfHeight, slot.radius, maxDistance, distance, n);
    }
    if (hit)
        normal = FromBt(pose.getBasis() * ToBt(n));
    return hit;
}

/// The nearest hit of one ray among the candidates the query index gives it, and whether that
/// is the broadphase walk's answer: not when two candidates tie at the nearest distance (the
/// walk's order picks one), nor with a heightfield or a NaN distance among them. Each candidate
/// gets the tests of Eligible and RayMeetsShape, with the same results; unturned shapes (most of
/// a level's ground, every controller) take a shorter way to them.
struct NearestHit {
    NearestHit(const PhysicsCore& core, const Vector3& origin, const Vector3& dir, float length,
               std::uint32_t mask, bool hitTriggers, int ignore)
        : core_(core),
          origin_(origin),
          dir_(dir),
          unturnedDir_(TimesIdentity(dir)),
          length_(length),
          mask_(mask),
          hitTriggers_(hitTriggers),
          ignore_(ignore) {}

    /// Tests one candidate; false once the answer is undecided. In line in the walks: a ray
    /// tests a candidate or two, and the call would cost a good part of the test.
    [[gnu::always_inline]] bool operator()(const btCollisionObject& object) {
        const ColliderSlot* slot = core_.ShapedSlot(object, ignore_);
        if (!slot || (mask_ & (1u << (slot->layer & 31))) == 0 ||
            (slot->isTrigger && !hitTriggers_) || !core_.DetectsCollisions(*slot)) {
            return true;
        }
        if (slot->kind == ColliderKind::Heightfield) {
            undecided = true;
            return false;
        }
        float distance;
        Vector3 normal;
        // A body's pose is its own; any other's is the slot's, whose basis was looked at when
        // placed.
        const bool body = slot->body >= 0;
        const btTransform& pose = body ? object.getWorldTransform() : slot->shapePose;
        if (!(body ? IsIdentity(pose.getBasis()) : slot->unturned)) {
            if (!RayMeetsShape(*slot, object, origin_, dir_, length_, distance, normal))
                return true;
        } else {
            // RayMeetsShape's change of frame, with the basis' ones and zeros in place of the
            // general products.
            const Vector3 o = TimesIdentity(origin_ - FromBt(pose.getOrigin()));
            if (slot->kind == ColliderKind::Box) {
                // The normal back in the world is the box's own: one unit component and
                // unsigned zeros, which the identity keeps as they are.
                if (!RayBox(o, unturnedDir_, slot->halfExtents, length_, distance, normal))
                    return true;
            } else {
                Vector3 n;
                if (!RayCapsule(o, unturnedDir_, slot->axis, slot->halfHeight, slot->radius,
                                length_, distance, n)) {
                    return true;
                }
                normal = TimesIdentity(n);
            }
        }
        if (std::isnan(distance)) {
            undecided = true;
            return false;
        }
        if (best.slot < 0 || distance < best.distance) {
            best.slot = object.getUserIndex();
            best.distance = distance;
            best.point = origin_ + dir_ * distance;
            best.normal = normal;
            tie = false;
        } else if (distance == best.distance) {
            tie = true;
        }
        return true;
    }

    QueryHit best;
    bool tie = false;
    bool undecided = false;

private:
    const PhysicsCore& core_;
    Vector3 origin_;
    Vector3 dir_;
    Vector3 unturnedDir_;  // dir in an unturned shape's frame
    float length_;
    std::uint32_t mask_;
    bool hitTriggers_;
    int ignore_;
};

/// Walks the broadphase leaves the ray crosses and tests each shape exactly.
struct RayWalk final : btBroadphaseRayCallback {
    RayWalk(PhysicsCore& core, const Vector3& origin, const Vector3& dir, float length,
            std::uint32_t mask, bool hitTriggers, int ignore)
        : core_(core),
          origin_(origin),
          dir_(dir),
          length_(length),
          mask_(mask),
          hitTriggers_(hitTriggers),
          ignore_(ignore) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
        best.distance = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const ColliderSlot* slot = Eligible(core_, object, mask_, hitTriggers_, ignore_);
        if (!slot)
            return true;
        float distance = 0;
        Vector3 normal(0, 0, 0);
        bool hit = false;
        if (slot->kind == ColliderKind::Heightfield) {
            const btTransform& pose =
                slot->body >= 0 ? object->getWorldTransform() : slot->shapePose;
            const btVector3 from = ToBt(origin_);
            const btVector3 to = ToBt(origin_ + dir_ * best.distance);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), object,
                                            slot->shape.get(), pose, result);
            if (result.hasHit()) {
                hit = true;
                distance = result.m_closestHitFraction * best.distance;
                normal = glm::normalize(FromBt(result.m_hitNormalWorld));
                if (glm::dot(normal, dir_) > 0)
                    normal = -normal;  // seen from below
            }
        } else {
            hit = RayMeetsShape(*slot, *object, origin_, dir_, best.distance, distance, normal);
        }
        if (hit && (best.slot < 0 || distance < best.distance)) {
            best.slot = object->getUserIndex();
            best.distance = distance;
            best.point = origin_ + dir_ * distance;
            best.normal = normal;
        }
        return true;
    }

    PhysicsCore& core_;
    Vector3 origin_;
    Vector3 dir_;
    float length_;
    std::uint32_t mask_;
    bool hitTriggers_;
    int ignore_;
    QueryHit best;
};

struct SweepFilter final : btCollisionWorld::ClosestConvexResultCallback {
    SweepFilter(const PhysicsCore& core, const btVector3& from, const btVector3& to,
                std::uint32_t mask, bool hitTriggers)
        : ClosestConvexResultCallback(from, to),
          core_(core),
          mask_(mask),
          hitTriggers_(hitTriggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Eligible(core_, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask_,
                        hitTriggers_, -1) != nullptr;
    }

    const PhysicsCore& core_;
    std::uint32_t mask_;
    bool hitTriggers_;
};

/// The broadphase leaves whose bounds meet the query's bounds.
struct CandidateWalk final : btBroadphaseAabbCallback {
    explicit CandidateWalk(std::vector<const btCollisionObject*>& out) : out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out_.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& out_;
};

/// The heightfield slot's grid in world space, for the exact box test: only when its pose is
/// unrotated and its spacing positive (anything else goes through Bullet's general test).
bool UnrotatedGrid(const ColliderSlot& slot, const btTransform& pose, HeightGrid& grid) {
    const ShapeKey& key = slot.key;
    if (!(pose.getBasis() == btMatrix3x3::getIdentity()) || !(key.size.x > 0) ||
        !(key.size.z > 0) || key.rows < 2 || key.cols < 2 || key.heights == nullptr) {
        return false;
    }
    grid.heights = {key.heights, std::size_t(key.rows) * std::size_t(key.cols)};
    grid.rows = key.rows;
    grid.cols = key.cols;
    grid.spacing = key.size;
    grid.minHeight = key.minHeight;
    grid.maxHeight = key.maxHeight;
    // The shape's origin is the centre of its bounds (see PhysicsCore::PlaceObject).
    grid.corner = FromBt(pose.getOrigin()) - Vector3(float(key.cols - 1) * key.size.x * 0.5f,
                                                     (key.minHeight + key.maxHeight) * 0.5f,
                                                     float(key.rows - 1) * key.size.z * 0.5f);
    return true;
}

/// Whether Bullet finds a penetrating point between the probe and one object.
struct PenetrationFound final : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < 0)
            found = true;
        return 0;
    }
    bool found = false;
};

}  // namespace

bool PhysicsCore::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                          std::uint32_t mask, QueryTriggerInteraction triggers, QueryHit& hit,
                          int ignoreSlot, bool sync, int nearSlot) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || std::isnan(maxDistance))
        return false;
    if (sync)
        Sync();
    const Vector3 dir = direction / len;
    const float length = std::min(maxDistance, kLongestRay);
    switch (
        IndexedRay(origin, dir, length, mask, HitsTriggers(triggers), ignoreSlot, nearSlot, hit)) {
        case RayAnswer::Hit:
            return true;
        case RayAnswer::Miss:
            return false;
        case RayAnswer::Undecided:
            break;
    }
    return WalkRay(origin, dir, length, mask, HitsTriggers(triggers), ignoreSlot, hit);
}

bool PhysicsCore::WalkRay(const Vector3& origin, const Vector3& dir, float length,
                          std::uint32_t mask, bool hitTriggers, int ignoreSlot, QueryHit& hit) {
    RayWalk walk(*this, origin, dir, length, mask, hitTriggers, ignoreSlot);
    broadphase->rayTest(ToBt(origin), ToBt(origin + dir * length), walk);
    if (walk.best.slot < 0)
        return false;
    hit = walk.best;
    return true;
}

void PhysicsCore::BuildRayIndex() {
    const auto clearLayer = [](QueryLayer& layer) {
        layer.moving.clear();
        layer.fixed.clear();
        layer.fixedLow.clear();
        layer.fixedReach.clear();
    };
    for (QueryLayer& layer : queryLayers)
        clearLayer(layer);
    clearLayer(triggerLayer);
    clearLayer(everyLayer);
    rayLayersUsed = 0;
    rayIndexDirty = false;
    ++rayIndexBuilds;
    triggersStill = true;
    if (!world)
        return;
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    struct Fixed {
        QueryLayer* layer;
        bool trigger;
        const btBroadphaseProxy* proxy;
    };
    std::vector<Fixed> fixed;
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* object = objects[i];
        const int index = object->getUserIndex();
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (index < 0 || index >= int(slots.size()) || !slots[index] || proxy == nullptr)
            continue;  // no collider behind it: every query's filter refuses it anyway
        const ColliderSlot& slot = *slots[index];
        const int layer = slot.layer & 31;
        rayLayersUsed |= 1u << layer;
        // Moving triggers, and heightfields whose samples may be edited in place, can change
        // what a mover overlaps while the index stands.
        if (slot.isTrigger && (slot.kind == ColliderKind::Heightfield ||
                               slot.kind == ColliderKind::CharacterController || slot.body >= 0 ||
                               slot.placedInWorld)) {
            triggersStill = false;
        }
        if (slot.kind == ColliderKind::CharacterController || slot.body >= 0 ||
            slot.placedInWorld) {
            queryLayers[std::size_t(layer)].moving.push_back(proxy);
            everyLayer.moving.push_back(proxy);
            if (slot.isTrigger)
                triggerLayer.moving.push_back(proxy);
            continue;
        }
        fixed.push_back(Fixed{&queryLayers[std::size_t(layer)], slot.isTrigger, proxy});
        const btVector3 centre = (proxy->m_aabbMin + proxy->m_aabbMax) * 0.5f;
        lo.setMin(centre);
        hi.setMax(centre);
    }
    queryAxis = fixed.empty() ? 2 : (hi - lo).maxAxis();
    const int axis = queryAxis;
    std::stable_sort(fixed.begin(), fixed.end(), [axis](const Fixed& a, const Fixed& b) {
        return a.proxy->m_aabbMin[axis] < b.proxy->m_aabbMin[axis];
    });
    const auto append = [axis](QueryLayer& q, const btBroadphaseProxy* proxy) {
        q.fixed.push_back(proxy);
        q.fixedLow.push_back(proxy->m_aabbMin[axis]);
        const float reach = proxy->m_aabbMax[axis];
        q.fixedReach.push_back(q.fixedReach.empty() ? reach : std::max(q.fixedReach.back(), reach));
    };
    for (const Fixed& f : fixed) {
        append(*f.layer, f.proxy);
        append(everyLayer, f.proxy);
        if (f.trigger)
            append(triggerLayer, f.proxy);
    }
    for (QueryLayer& layer : queryLayers)
        BuildCells(layer, axis);
    BuildCells(triggerLayer, axis);
    BuildCells(everyLayer, axis);
}

void PhysicsCore::GatherNear(const btVector3& lo, const btVector3& hi,
                             const btCollisionObject* skip, ColliderSlot::StillNear& kept) {
    nearList.active = false;
    nearList.proxies.clear();
    if (!rayIndexOn || !world)
        return;
    if (rayIndexDirty)
        BuildRayIndex();
    std::vector<const btBroadphaseProxy*>& near = nearList.proxies;
    // The moving objects first, as VisitLayer meets them: they may have moved since any listing.
    for (const btBroadphaseProxy* proxy : everyLayer.moving) {
        if (proxy->m_clientObject != skip && BoundsMeet(*proxy, lo, hi))
            near.push_back(proxy);
    }
    // Then the still ones, which stand where they stood while the index does: those meeting
    // [lo, hi] are those of a list for a box around it that meet [lo, hi], in the same order.
    if (!(kept.build == rayIndexBuilds && BoxWithin(lo, hi, kept.lo, kept.hi))) {
        kept.build = 0;
        kept.proxies.clear();
        const btVector3 room(kStillNearRoom, kStillNearRoom, kStillNearRoom);
        const btVector3 keptLo = lo - room;
        const btVector3 keptHi = hi + room;
        // Bounds that are not finite are listed as asked, and kept for no other move.
        if (std::isfinite(keptLo.x()) && std::isfinite(keptLo.y()) && std::isfinite(keptLo.z()) &&
            std::isfinite(keptHi.x()) && std::isfinite(keptHi.y()) && std::isfinite(keptHi.z())) {
            VisitStill(everyLayer, keptLo, keptHi,
                       [&](const btBroadphaseProxy* proxy) { kept.proxies.push_back(proxy); });
            kept.lo = keptLo;
            kept.hi = keptHi;
            kept.build = rayIndexBuilds;
        } else {
            VisitStill(everyLayer, lo, hi,
                       [&](const btBroadphaseProxy* proxy) { near.push_back(proxy); });
        }
    }
    if (kept.build == rayIndexBuilds) {
        for (const btBroadphaseProxy* proxy : kept.proxies) {
            if (BoundsMeet(*proxy, lo, hi))
                near.push_back(proxy);
        }
    }
    nearList.lo = lo;
    nearList.hi = hi;
    // Within lo..hi a coordinate is at most max(|lo|, |hi|) <= |lo| + |hi| from 0 (see Widen).
    nearList.slack = btVector3(2e-3f, 2e-3f, 2e-3f) + (lo.absolute() + hi.absolute()) * 2e-5f;
    nearList.build = rayIndexBuilds;
    nearList.active = true;
}

void PhysicsCore::BuildCells(QueryLayer& layer, int axis) {
    layer.cellStart.clear();
    layer.cellItems.clear();
    layer.lastCell = -1;
    if (layer.fixed.empty())
        return;
    const float low = layer.fixedLow.front();
    const float high = layer.fixedReach.back();
    // About one cell per object; bounds that are not finite keep the one walk.
    const int cells = int(std::min<std::size_t>(layer.fixed.size(), 256));
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low))
        return;
    for (const btBroadphaseProxy* proxy : layer.fixed) {
        if (!std::isfinite(proxy->m_aabbMin[axis]) || !std::isfinite(proxy->m_aabbMax[axis]))
            return;
    }
    layer.cellOrigin = low;
    layer.cellScale = float(cells) / (high - low);
    if (!std::isfinite(layer.cellScale) || !(layer.cellScale > 0))
        return;
    // Counted first, then filled: each object in every cell from its low end's to its high end's.
    layer.cellStart.assign(std::size_t(cells) + 1, 0);
    layer.lastCell = cells - 1;
    for (const btBroadphaseProxy* proxy : layer.fixed) {
        const int from = layer.CellOf(proxy->m_aabbMin[axis]);
        const int to = layer.CellOf(proxy->m_aabbMax[axis]);
        for (int c = from; c <= to; ++c)
            ++layer.cellStart[std::size_t(c) + 1];
    }
    for (int c = 0; c < cells; ++c)
        layer.cellStart[std::size_t(c) + 1] += layer.cellStart[std::size_t(c)];
    layer.cellItems.resize(layer.cellStart.back());
    std::vector<std::uint32_t> fill(layer.cellStart.begin(), layer.cellStart.end() - 1);
    for (std::size_t i = 0; i < layer.fixed.size(); ++i) {
        const int from = layer.CellOf(layer.fixed[i]->m_aabbMin[axis]);
        const int to = layer.CellOf(layer.fixed[i]->m_aabbMax[axis]);
        for (int c = from; c <= to; ++c)
            layer.cellItems[fill[std::size_t(c)]++] = layer.fixed[i];
    }
}

namespace {

/// The segment's bounds, widened so that rounding never drops a shape the ray touches.
[[gnu::always_inline]] inline void SegmentBounds(const Vector3& origin, const Vector3& dir,
                                                 float length, btVector3& lo, btVector3& hi) {
    for (int i = 0; i < 3; ++i) {
        const float end = origin[i] + dir[i] * length;
        // fabs for glm::abs: they differ only in the sign of zeros and NaNs, which the slack's
        // sum and the bounds' comparisons never see.
        const float slack = 1e-3f + std::max(std::fabs(origin[i]), std::fabs(end)) * 1e-5f;
        lo[i] = std::min(origin[i], end) - slack;
        hi[i] = std::max(origin[i], end) + slack;
    }
}

/// The answer of a walk of candidates by `nearest`.
PhysicsCore::RayAnswer Answer(bool indexed, const NearestHit& nearest, QueryHit& hit) {
    if (!indexed || nearest.undecided || nearest.tie)
        return PhysicsCore::RayAnswer::Undecided;
    if (nearest.best.slot < 0)
        return PhysicsCore::RayAnswer::Miss;
    hit = nearest.best;
    return PhysicsCore::RayAnswer::Hit;
}

}  // namespace

// In line in Raycast, its one caller: nearly every ray is answered here, and the call's frame
// cost it as much as its single candidate's checks.
[[gnu::always_inline]] inline PhysicsCore::RayAnswer PhysicsCore::IndexedRay(
    const Vector3& origin, const Vector3& dir, float length, std::uint32_t mask, bool hitTriggers,
    int ignoreSlot, int nearSlot, QueryHit& hit) {
    btVector3 lo, hi;
    SegmentBounds(origin, dir, length, lo, hi);
    NearestHit nearest(*this, origin, dir, length, mask, hitTriggers, ignoreSlot);
    // The nearest hit and whether it is undecided depend on which candidates the walk meets,
    // not on their order: a controller's kept neighbours holding the ray serve as well as the
    // index's cells.
    if (const ColliderSlot::StillNear* kept = KeptNear(nearSlot, lo, hi)) {
        VisitKeptNear(mask, *kept, lo, hi, nearest);
        return Answer(true, nearest, hit);
    }
    const bool indexed = ForEachNear(mask, lo, hi, nearest);
    return Answer(indexed, nearest, hit);
}

bool PhysicsCore::NearRaycast(const Vector3& origin, const Vector3& dir, float maxDistance,
                              int ignoreSlot, QueryHit& hit) {
    if (!(maxDistance > 0) || std::isnan(maxDistance))
        return false;  // as Raycast refuses it
    const float length = std::min(maxDistance, kLongestRay);
    btVector3 lo, hi;
    SegmentBounds(origin, dir, length, lo, hi);
    // ForEachNear's walk over the near list, for a mask of every layer.
    if (rayIndexOn && world && !rayIndexDirty && NearListHolds(lo, hi)) {
        NearestHit nearest(*this, origin, dir, length, ~0u, false, ignoreSlot);
        VisitNearList(lo, hi, nearest);
        switch (Answer(true, nearest, hit)) {
            case RayAnswer::Hit:
                return true;
            case RayAnswer::Miss:
                return false;
            case RayAnswer::Undecided:
                break;  // the walk of Raycast decides it
        }
    }
    return Raycast(origin, dir, maxDistance, ~0u, QueryTriggerInteraction::Ignore, hit, ignoreSlot,
                   false);
}

namespace {

// Bounds widened so that rounding never drops an object the query touches.
void Widen(btVector3& lo, btVector3& hi) {
    const btVector3 slack =
        btVector3(1e-3f, 1e-3f, 1e-3f) + (lo.absolute() + hi.absolute()) * 1e-5f;
    lo -= slack;
    hi += slack;
}

/// btDbvtBroadphase::setAabb for new bounds inside the fattened volume the dynamic tree keeps
/// for the proxy's leaf (a controller moving a little at each step): there Bullet leaves the
/// tree as it is and only counts the call, stores the bounds and puts the proxy first in the
/// current stage's list. The same steps, in place; false, with nothing done, in any other case
/// (a proxy of the fixed set, bounds leaving the leaf), which Bullet's own call then takes.
[[gnu::always_inline]] inline bool SetBoundsInsideLeaf(btDbvtBroadphase& broadphase,
                                                       btDbvtProxy& proxy, const btVector3& lo,
                                                       const btVector3& hi) {
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT || proxy.leaf == nullptr)
        return false;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    const btDbvtVolume& leaf = proxy.leaf->volume;
    if (!Intersect(leaf, bounds) || !leaf.Contain(bounds))
        return false;
    ++broadphase.m_updates_call;
    // Out of its stage's list...
    btDbvtProxy*& from = broadphase.m_stageRoots[proxy.stage];
    if (proxy.links[0])
        proxy.links[0]->links[1] = proxy.links[1];
    else
        from = proxy.links[1];
    if (proxy.links[1])
        proxy.links[1]->links[0] = proxy.links[0];
    proxy.m_aabbMin = lo;
    proxy.m_aabbMax = hi;
    proxy.stage = broadphase.m_stageCurrent;
    // ...and first in the current one's.
    btDbvtProxy*& to = broadphase.m_stageRoots[broadphase.m_stageCurrent];
    proxy.links[0] = nullptr;
    proxy.links[1] = to;
    if (to)
        to->links[0] = &proxy;
    to = &proxy;
    return true;
}

}  // namespace

void PhysicsCore::ContactTest(btCollisionObject& object,
                              btCollisionWorld::ContactResultCallback& callback, bool orderFree) {
    btVector3 lo, hi;
    Bounds(*object.getCollisionShape(), object.getWorldTransform(), lo, hi);
    Widen(lo, hi);
    btCollisionObject* single = nullptr;
    bool several = false;
    const bool indexed = ForEachNear(~0u, lo, hi, [&](btCollisionObject& other) {
        if (&other == &object || !callback.needsCollision(other.getBroadphaseHandle()))
            return true;
        if (orderFree) {
            world->contactPairTest(&object, &other, callback);
            return true;
        }
        several = single != nullptr;
        single = &other;
        return !several;
    });
    if (!indexed || several) {
        world->contactTest(&object, callback);
    } else if (single != nullptr) {
        world->contactPairTest(&object, single, callback);
    }
}

void PhysicsCore::TriggerContactTest(btCollisionObject& object,
                                     btCollisionWorld::ContactResultCallback& callback) {
    if (!rayIndexOn) {
        world->contactTest(&object, callback);
        return;
    }
    if (rayIndexDirty)
        BuildRayIndex();
    // The bounds ContactTest would search with; the same pair tests, only fewer bounds looked at.
    btVector3 lo, hi;
    Bounds(*object.getCollisionShape(), object.getWorldTransform(), lo, hi);
    Widen(lo, hi);
    VisitLayer(triggerLayer, lo, hi, [&](btCollisionObject& other) {
        if (&other != &object && callback.needsCollision(other.getBroadphaseHandle()))
            TriggerPairTest(object, other, callback);
        return true;
    });
}

void PhysicsCore::UpdateBounds(btCollisionObject& object) {
    if (!boundsShortcut) {
        world->updateSingleAabb(&object);
        return;
    }
    btVector3 lo, hi;
    Bounds(*object.getCollisionShape(), object.getWorldTransform(), lo, hi);
    SetBounds(object, lo, hi);
}

void PhysicsCore::UpdateControllerBounds(ColliderSlot& controller) {
    btCollisionObject& object = *controller.object;
    if (!boundsShortcut) {
        world->updateSingleAabb(&object);
        return;
    }
    btVector3 lo, hi;
    UnturnedCapsuleBounds(static_cast<const btCapsuleShape&>(*controller.shape),
                          object.getWorldTransform().getOrigin(), lo, hi);
    // SetBounds for a kinematic object (see InsertObject), which Bullet bounds as a static one:
    // never widened along a motion nor refused for its size.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    btBroadphaseProxy& proxy = *object.getBroadphaseHandle();
    if (!SetBoundsInsideLeaf(static_cast<btDbvtBroadphase&>(*broadphase),
                             static_cast<btDbvtProxy&>(proxy), lo, hi)) {
        broadphase->setAabb(&proxy, lo, hi, world->getDispatcher());
    }
}

void PhysicsCore::SetBounds(btCollisionObject& object, btVector3 lo, btVector3 hi) {
    // Widened by the contact threshold, as Bullet widens them.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    // Dynamic bodies (widened further along their motion) and oversized bounds (refused and
    // reported) take Bullet's own update.
    const bool dynamic = object.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
                         !object.isStaticOrKinematicObject();
    if (dynamic || !(object.isStaticObject() || (hi - lo).length2() < btScalar(1e12))) {
        world->updateSingleAabb(&object);
        return;
    }
    if (!SetBoundsInsideLeaf(static_cast<btDbvtBroadphase&>(*broadphase),
                             static_cast<btDbvtProxy&>(*object.getBroadphaseHandle()), lo, hi)) {
        broadphase->setAabb(object.getBroadphaseHandle(), lo, hi, world->getDispatcher());
    }
}

std::string PhysicsCore::BroadphaseLayout() const {
    std::string out;
    const auto number = [&out](float v) {
        char text[32];
        std::snprintf(text, sizeof text, " %a", double(v));
        out += text;
    };
    const auto volume = [&](const btDbvtVolume& v) {
        for (int i = 0; i < 3; ++i) {
            number(v.Mins()[i]);
            number(v.Maxs()[i]);
        }
    };
    const auto name = [&out](const btBroadphaseProxy* proxy) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        out += " #" + std::to_string(object ? object->getUserIndex() : -2);
    };
    const auto& dbvt = static_cast<const btDbvtBroadphase&>(*broadphase);
    const auto tree = [&](const btDbvtNode* node, const auto& self) -> void {
        if (node == nullptr)
            return;
        out += node->isleaf() ? " [" : " (";
        volume(node->volume);
        if (node->isleaf()) {
            const auto* proxy = static_cast<const btDbvtProxy*>(node->data);
            name(proxy);
            for (int i = 0; i < 3; ++i) {
                number(proxy->m_aabbMin[i]);
                number(proxy->m_aabbMax[i]);
            }
            out += " ]";
            return;
        }
        self(node->childs[0], self);
        self(node->childs[1], self);
        out += " )";
    };
    for (const btDbvt& set : dbvt.m_sets) {
        out += "tree";
        tree(set.m_root, tree);
        out += "\n";
    }
    for (int stage = 0; stage <= btDbvtBroadphase::STAGECOUNT; ++stage) {
        out += "stage " + std::to_string(stage) + ":";
        for (const btDbvtProxy* p = dbvt.m_stageRoots[stage]; p != nullptr; p = p->links[1])
            name(p);
        out += "\n";
    }
    out += "current " + std::to_string(dbvt.m_stageCurrent) + " updates " +
           std::to_string(dbvt.m_updates_call) + " done " + std::to_string(dbvt.m_updates_done) +
           "\n";
    return out;
}

void PhysicsCore::ConvexSweep(const btConvexShape& shape, const btTransform& from,
                              const btTransform& to,
                              btCollisionWorld::ConvexResultCallback& callback) {
    btVector3 lo, hi, lo2, hi2;
    Bounds(shape, from, lo, hi);
    Bounds(shape, to, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    Widen(lo, hi);
    btCollisionObject* single = nullptr;
    bool several = false;
    const bool indexed = ForEachNear(~0u, lo, hi, [&](btCollisionObject& other) {
        if (!callback.needsCollision(other.getBroadphaseHandle()))
            return true;
        several = single != nullptr;
        single = &other;
        return !several;
    });
    if (!indexed || several) {
        world->convexSweepTest(&shape, from, to, callback, 0);
    } else if (single != nullptr) {
        btCollisionWorld::objectQuerySingle(&shape, from, to, single, single->getCollisionShape(),
                                            single->getWorldTransform(), callback, 0);
    }
}

bool PhysicsCore::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                             float maxDistance, std::uint32_t mask,
                             QueryTriggerInteraction triggers, QueryHit& hit) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || !(radius > 0))
        return false;
    Sync();
    const Vector3 dir = direction / len;
    const float length = std::min(maxDistance, kLongestRay);
    sphereProbe->setUnscaledRadius(radius);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    SweepFilter filter(*this, from, to, mask, HitsTriggers(triggers));
    world->convexSweepTest(sphereProbe.get(), btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), filter, 0);
    if (!filter.hasHit())
        return false;
    hit.slot = filter.m_hitCollisionObject->getUserIndex();
    hit.distance = filter.m_closestHitFraction * length;
    hit.point = FromBt(filter.m_hitPointWorld);
    hit.normal = glm::normalize(FromBt(filter.m_hitNormalWorld));
    if (glm::dot(hit.normal, dir) > 0)
        hit.normal = -hit.normal;
    return true;
}

int PhysicsCore::Overlap(const OverlapProbe& probe, std::span<Ref<Collider>> results,
                         std::uint32_t mask, QueryTriggerInteraction triggers) {
    if (results.empty())
        return 0;
    Sync();
    const bool sphere = probe.radius > 0;
    const Vector3 reach = sphere ? Vector3(probe.radius) : probe.halfExtents;
    const bool hitTriggers = HitsTriggers(triggers);
    overlapCandidates.clear();
    // With at most one collider of the query near the probe, the order of Bullet's candidates
    // cannot matter: the broadphase walk is skipped. Inverted or not finite probes take it.
    bool several = false;
    bool indexed = false;
    if (reach.x >= 0 && reach.y >= 0 && reach.z >= 0 &&
        std::isfinite(reach.x + reach.y + reach.z) &&
        std::isfinite(probe.center.x + probe.center.y + probe.center.z)) {
        btVector3 lo = ToBt(probe.center - reach), hi = ToBt(probe.center + reach);
        Widen(lo, hi);
        indexed = ForEachNear(mask, lo, hi, [&](btCollisionObject& object) {
            if (!Eligible(*this, &object, mask, hitTriggers, -1))
                return true;
            several = !overlapCandidates.empty();
            overlapCandidates.push_back(&object);
            return !several;
        });
    }
    if (!indexed || several) {
        overlapCandidates.clear();
        CandidateWalk walk(overlapCandidates);
        broadphase->aabbTest(ToBt(probe.center - reach), ToBt(probe.center + reach), walk);
    }
    // The probe as a Bullet object, made up only for the pairs the exact tests below leave to
    // Bullet's narrowphase.
    bool probeReady = false;
    const auto readyProbe = [&] {
        if (probeReady)
            return;
        probeReady = true;
        if (sphere) {
            sphereProbe->setUnscaledRadius(probe.radius);
            probeObject->setCollisionShape(sphereProbe.get());
        } else {
            boxProbe->setLocalScaling(ToBt(probe.halfExtents));
            probeObject->setCollisionShape(boxProbe.get());
        }
        probeObject->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), ToBt(probe.center)));
    };

    overlapScratch.clear();
    int count = 0;
    for (const btCollisionObject* object : overlapCandidates) {
        if (count == int(results.size()))
            break;
        const ColliderSlot* slot = Eligible(*this, object, mask, hitTriggers, -1);
        if (!slot)
            continue;
        const int index = object->getUserIndex();
        if (std::find(overlapScratch.begin(), overlapScratch.end(), index) != overlapScratch.end())
            continue;
        const btTransform& pose = object->getWorldTransform();
        bool overlaps;
        HeightGrid grid;
        if (slot->kind == ColliderKind::Box && !sphere) {
            // An unturned box's rotation is the identity quaternion to the bit.
            overlaps = IsIdentity(pose.getBasis())
                           ? UnturnedBoxesOverlap(FromBt(pose.getOrigin()), slot->halfExtents,
                                                  probe.center, probe.halfExtents)
                           : BoxesOverlap(FromBt(pose.getOrigin()), FromBt(pose.getRotation()),
                                          slot->halfExtents, probe.center, probe.halfExtents);
        } else if (slot->kind != ColliderKind::Heightfield && sphere) {
            // Boxes and capsules against a sphere: the nearest point of the shape.
            const Vector3 local = FromBt(pose.invXform(ToBt(probe.center)));
            const Vector3 nearest =
                slot->kind == ColliderKind::Box
                    ? ClosestOnBox(local, slot->halfExtents)
                    : ClosestOnCapsule(local, slot->axis, slot->halfHeight, slot->radius);
            overlaps = glm::length(nearest - local) < probe.radius;
        } else if (slot->kind == ColliderKind::Heightfield && !sphere && heightfieldBoxFastPath &&
                   UnrotatedGrid(*slot, pose, grid)) {
            overlaps = BoxOverlapsHeightGrid(grid, probe.center, probe.halfExtents);
        } else {
            // Capsules against a box, spheres and turned grids against heightfields: Bullet's
            // narrowphase for this pair.
            readyProbe();
            PenetrationFound found;
            world->contactPairTest(probeObject.get(), const_cast<btCollisionObject*>(object),
                                   found);
            overlaps = found.found;
        }
        if (!overlaps)
            continue;
        overlapScratch.push_back(index);
        results[std::size_t(count++)] = slot->collider;
    }
    return count;
}

}  // namespace engine::detail
