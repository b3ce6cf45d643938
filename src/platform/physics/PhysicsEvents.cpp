// Contact and trigger events of PhysicsCore: Bullet's contact manifolds after a body step, the
// trigger tests of moving controllers and bodies, and their delivery to the scene's objects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "CharacterController.h"
#include "Collision.h"
#include "PhysicsCore.h"
#include "Rigidbody.h"
#include "TriggerContact.h"

namespace engine::detail {

void PhysicsCore::TickCallback(btDynamicsWorld* dynamicsWorld, btScalar) {
    static_cast<PhysicsCore*>(dynamicsWorld->getWorldUserInfo())->ScanManifolds();
}

/// Runs inside Bullet's step: only records pairs, never touches the scene.
void PhysicsCore::ScanManifolds() {
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        if (contacts == 0)
            continue;
        const int ia = m->getBody0()->getUserIndex();
        const int ib = m->getBody1()->getUserIndex();
        if (ia < 0 || ib < 0 || ia >= int(slots.size()) || ib >= int(slots.size()))
            continue;
        if (!slots[ia] || !slots[ib])
            continue;
        int deepest = 0;
        for (int p = 1; p < contacts; ++p) {
            if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()) {
                deepest = p;
            }
        }
        const btManifoldPoint& point = m->getContactPoint(deepest);
        ContactRecord rec;
        const bool swap = slots[ia]->order > slots[ib]->order;
        rec.key = swap ? PairKey{slots[ib]->order, slots[ia]->order}
                       : PairKey{slots[ia]->order, slots[ib]->order};
        // A pair in touch stays in touch while its manifold keeps points (no flicker at rest);
        // a new pair needs a penetrating point.
        const bool known = std::binary_search(
            previousContactPairs.begin(), previousContactPairs.end(), rec,
            [](const ContactRecord& x, const ContactRecord& y) { return x.key < y.key; });
        if (!known && point.getDistance() >= 0)
            continue;
        rec.slotA = swap ? ib : ia;
        rec.slotB = swap ? ia : ib;
        rec.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal points from body1 towards body0; store it from B towards A.
        const Vector3 n = FromBt(point.m_normalWorldOnB);
        rec.normalOnB = swap ? -n : n;
        contactPairs.push_back(rec);
    }
}

namespace {

/// Collects the colliders a moving controller or body overlaps (penetrating points only).
struct TriggerScan final : btCollisionWorld::ContactResultCallback {
    TriggerScan(PhysicsCore& core, int self, std::vector<int>& out)
        : core_(core), self_(self), out_(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ColliderSlot* o = core_.ShapedSlot(*object, self_);
        if (!o || !core_.DetectsCollisions(*o))
            return false;
        // A solid mover meets triggers; a trigger mover meets everything.
        if (!o->isTrigger && !core_.slots[self_]->isTrigger)
            return false;
        // Never its own object's other colliders.
        const Collider* mine = core_.slots[self_]->collider.get();
        const Collider* theirs = o->collider.get();
        return mine && theirs && &mine->gameObject() != &theirs->gameObject();
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() >= 0)
            return 0;
        const int ia = a->getCollisionObject()->getUserIndex();
        const int other = ia == self_ ? b->getCollisionObject()->getUserIndex() : ia;
        if (std::find(out_.begin(), out_.end(), other) == out_.end())
            out_.push_back(other);
        return 0;
    }

    PhysicsCore& core_;
    int self_;
    std::vector<int>& out_;
};

/// CapsuleBoxContact of a mover and a trigger, when they are an unturned capsule and an unturned
/// box (Unsure for any other pair).
PairContact ShapesContact(const btCollisionObject& mover, const btCollisionObject& trigger) {
    const btCollisionShape* a = mover.getCollisionShape();
    const btCollisionShape* b = trigger.getCollisionShape();
    if (a->getShapeType() != CAPSULE_SHAPE_PROXYTYPE || b->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return PairContact::Unsure;
    const btTransform& pa = mover.getWorldTransform();
    const btTransform& pb = trigger.getWorldTransform();
    if (!IsIdentity(pa.getBasis()) || !IsIdentity(pb.getBasis()))
        return PairContact::Unsure;
    const auto& capsule = static_cast<const btCapsuleShape&>(*a);
    const auto& box = static_cast<const btBoxShape&>(*b);
    const btVector3& oa = pa.getOrigin();
    const btVector3& ob = pb.getOrigin();
    const float magnitude = std::max({std::fabs(oa.x()), std::fabs(oa.y()), std::fabs(oa.z()),
                                      std::fabs(ob.x()), std::fabs(ob.y()), std::fabs(ob.z())});
    return CapsuleBoxContact(FromBt(oa) - FromBt(ob), capsule.getUpAxis(), capsule.getRadius(),
                             capsule.getHalfHeight(), FromBt(box.getHalfExtentsWithoutMargin()),
                             box.getMargin(), magnitude);
}

}  // namespace

void PhysicsCore::TriggerPairTest(btCollisionObject& mover, btCollisionObject& trigger,
                                  btCollisionWorld::ContactResultCallback& callback) {
    switch (ShapesContact(mover, trigger)) {
        case PairContact::Misses:
            return;
        case PairContact::Meets: {
            const btCollisionObjectWrapper a(nullptr, mover.getCollisionShape(), &mover,
                                             mover.getWorldTransform(), -1, -1);
            const btCollisionObjectWrapper b(nullptr, trigger.getCollisionShape(), &trigger,
                                             trigger.getWorldTransform(), -1, -1);
            btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0),
                                  btScalar(-1));
            callback.addSingleResult(point, &a, 0, -1, &b, 0, -1);
            return;
        }
        case PairContact::Unsure:
            world->contactPairTest(&mover, &trigger, callback);
            return;
    }
}

bool PhysicsCore::TriggersAsBefore(const ColliderSlot& mover, const btCollisionObject& object) {
    if (!rayIndexOn)
        return false;
    if (rayIndexDirty)
        BuildRayIndex();
    // The pose compared bit for bit: a test at any other pose is made again.
    return triggersStill && mover.lastTriggerIndex == rayIndexBuilds &&
           mover.lastTriggerObject == &object &&
           std::memcmp(&mover.lastTriggerPose, &object.getWorldTransform(), sizeof(btTransform)) ==
               0;
}

bool PhysicsCore::ClearOfTriggers(ColliderSlot& mover, const btCollisionObject& object) {
    if (!rayIndexOn)
        return false;
    if (rayIndexDirty)
        BuildRayIndex();
    if (!triggersStill)
        return false;  // a trigger may move while the index stands
    if (InClearBox(mover, object))
        return true;
    const btTransform& pose = object.getWorldTransform();
    const btVector3& origin = pose.getOrigin();
    const btCollisionShape* shape = object.getCollisionShape();
    // The mover's bounds, widened past the rounding slack its trigger test widens them by, and
    // room around them for the next moves: bounds are the origin plus an extent fixed by the
    // shape and basis, so an origin that stays within half the room keeps them inside it.
    btVector3 lo, hi;
    Bounds(*shape, pose, lo, hi);
    const btVector3 slack =
        btVector3(2e-3f, 2e-3f, 2e-3f) + (lo.absolute() + hi.absolute()) * btScalar(2e-5f);
    // A unit: a racer's origin stays within half of it for about 75 steps of its run.
    constexpr btScalar kRoom = 1.0f;
    const btVector3 room(kRoom, kRoom, kRoom);
    bool clear = true;
    VisitLayer(triggerLayer, lo - slack - room, hi + slack + room, [&](btCollisionObject&) {
        clear = false;
        return false;
    });
    mover.clearIndex = clear ? rayIndexBuilds : 0;
    mover.clearLo = origin - room * btScalar(0.5f);
    mover.clearHi = origin + room * btScalar(0.5f);
    mover.clearBasis = pose.getBasis();
    mover.clearShape = shape;
    return clear;
}

void PhysicsCore::WatchClearBox(std::size_t k, int slotIndex, const ColliderSlot& mover,
                                const btCollisionObject& object) {
    ClearWatch& watch = clearWatch[k];
    watch.slot = slotIndex;
    watch.build = mover.clearIndex;
    watch.object = &object;
    watch.revision = object.getUpdateRevisionInternal();
    watch.shape = mover.clearShape;
    watch.lo = mover.clearLo;
    watch.hi = mover.clearHi;
}

void PhysicsCore::DetectTriggers() {
    triggerPairs.clear();
    if (groupsDirty)
        RebuildGroups();
    if (clearWatch.size() != movers.size())
        clearWatch.assign(movers.size(), ClearWatch{});
    // Whether the clear boxes of the movers hold (see ClearOfTriggers): the index current and
    // its triggers still. Nothing in this step changes the world's objects, so an index the
    // movers' tests would build is built now.
    if (!movers.empty() && rayIndexOn && rayIndexDirty)
        BuildRayIndex();
    const bool boxesHold = rayIndexOn && triggersStill;
    // First one tight walk passes over the usual movers, controllers still inside their watched
    // clear boxes (most often not placed since they were last seen there); the others are
    // tested below, in the movers' order.
    pendingMovers.clear();
    if (boxesHold) {
        const std::uint64_t builds = rayIndexBuilds;
        for (std::size_t k = 0, count = movers.size(); k < count; ++k) {
            ClearWatch& watch = clearWatch[k];
            if (watch.slot == movers[k] && watch.build == builds) {
                const int revision = watch.object->getUpdateRevisionInternal();
                if (revision == watch.revision)
                    continue;
                if (watch.Holds()) {
                    watch.revision = revision;
                    continue;
                }
            }
            pendingMovers.push_back(std::uint32_t(k));
        }
    } else {
        for (std::size_t k = 0, count = movers.size(); k < count; ++k)
            pendingMovers.push_back(std::uint32_t(k));
    }
    for (const std::uint32_t k : pendingMovers) {
        const int i = movers[k];
        ColliderSlot* slot = i < int(slots.size()) ? slots[i].get() : nullptr;
        if (!slot || !slot->hasShape)
            continue;
        btCollisionObject* object = nullptr;
        const bool controller = slot->kind == ColliderKind::CharacterController;
        if (controller && slot->inWorld) {
            object = slot->object.get();
        } else if (slot->body >= 0 && bodies[slot->body] && bodies[slot->body]->inWorld &&
                   bodies[slot->body]->detectCollisions) {
            object = bodies[slot->body]->rigid.get();
        }
        if (!object)
            continue;
        if (!slot->isTrigger) {
            // A solid mover still inside the box its last test found clear of every trigger is
            // passed over here without setting up a test.
            if (boxesHold && InClearBox(*slot, *object, controller)) {
                if (controller)
                    WatchClearBox(k, i, *slot, *object);
                continue;
            }
        }
        overlapScratch.clear();
        TriggerScan scan(*this, i, overlapScratch);
        // A set of overlapped colliders: any order. A solid mover only meets triggers.
        if (slot->isTrigger) {
            ContactTest(*object, scan, true);
        } else {
            const bool clear = ClearOfTriggers(*slot, *object);
            if (controller)
                WatchClearBox(k, i, *slot, *object);
            if (clear)
                continue;  // no trigger near it: no pair
            if (TriggersAsBefore(*slot, *object)) {
                overlapScratch.assign(slot->lastTriggers.begin(), slot->lastTriggers.end());
            } else {
                TriggerContactTest(*object, scan);
                if (rayIndexOn) {
                    slot->lastTriggers.assign(overlapScratch.begin(), overlapScratch.end());
                    slot->lastTriggerObject = object;
                    slot->lastTriggerPose = object->getWorldTransform();
                    slot->lastTriggerIndex = rayIndexBuilds;
                }
            }
        }
        for (int other : overlapScratch) {
            ContactRecord rec;
            const bool swap = slot->order > slots[other]->order;
            rec.slotA = swap ? other : i;
            rec.slotB = swap ? i : other;
            rec.key = PairKey{slots[rec.slotA]->order, slots[rec.slotB]->order};
            triggerPairs.push_back(rec);
        }
    }
    triggerEnters.clear();
    if (triggerPairs.empty() && previousTriggerPairs.empty())
        return;  // no pair in this step or the last, the usual step: nothing entered
    std::sort(triggerPairs.begin(), triggerPairs.end());
    triggerPairs.erase(
        std::unique(triggerPairs.begin(), triggerPairs.end(),
                    [](const ContactRecord& x, const ContactRecord& y) { return x.key == y.key; }),
        triggerPairs.end());
    std::set_difference(triggerPairs.begin(), triggerPairs.end(), previousTriggerPairs.begin(),
                        previousTriggerPairs.end(), std::back_inserter(triggerEnters));
    std::swap(triggerPairs, previousTriggerPairs);
}

namespace {

Vector3 VelocityAt(const PhysicsCore& core, int slotIndex, const Vector3& point) {
    const ColliderSlot* slot = core.slots[slotIndex].get();
    if (!slot || slot->body < 0 || !core.bodies[slot->body] || !core.bodies[slot->body]->rigid) {
        return Vector3(0, 0, 0);
    }
    const btRigidBody& rigid = *core.bodies[slot->body]->rigid;
    return FromBt(rigid.getVelocityInLocalPoint(ToBt(point) - rigid.getCenterOfMassPosition()));
}

}  // namespace

void PhysicsCore::DeliverEnters() {
    // Handles are taken now; slots may be reused by the time a later event is delivered.
    for (ContactRecord& rec : triggerEnters) {
        rec.colliderA = slots[rec.slotA]->collider;
        rec.colliderB = slots[rec.slotB]->collider;
    }
    struct Pending {
        Ref<Collider> a, b;
        Collision toA, toB;
    };
    std::vector<Pending> contacts;
    contacts.reserve(contactEnters.size());
    for (const ContactRecord& rec : contactEnters) {
        if (!slots[rec.slotA] || !slots[rec.slotB])
            continue;
        Pending p;
        p.a = slots[rec.slotA]->collider;
        p.b = slots[rec.slotB]->collider;
        Collider* ca = p.a.get();
        Collider* cb = p.b.get();
        if (!ca || !cb)
            continue;
        const Vector3 va = VelocityAt(*this, rec.slotA, rec.point);
        const Vector3 vb = VelocityAt(*this, rec.slotB, rec.point);
        p.toA.gameObject = Ref<GameObject>(cb->gameObject());
        p.toA.collider = p.b;
        p.toA.rigidbody = Ref<Rigidbody>(cb->attachedRigidbody());
        p.toA.point = rec.point;
        p.toA.normal = rec.normalOnB;
        p.toA.relativeVelocity = va - vb;
        p.toB.gameObject = Ref<GameObject>(ca->gameObject());
        p.toB.collider = p.a;
        p.toB.rigidbody = Ref<Rigidbody>(ca->attachedRigidbody());
        p.toB.point = rec.point;
        p.toB.normal = -rec.normalOnB;
        p.toB.relativeVelocity = vb - va;
        contacts.push_back(std::move(p));
    }
    std::vector<ContactRecord> triggers;
    triggers.swap(triggerEnters);  // callbacks may step queries or even reload the scene

    // Components are taken as handles first: a callback may add or destroy components.
    auto deliver = [](Collider& receiver, auto&& call) {
        GameObject& object = receiver.gameObject();
        if (!object.activeInHierarchy())
            return;
        std::vector<Ref<Component>> targets;
        targets.reserve(object.components().size());
        for (const auto& c : object.components())
            targets.emplace_back(c.get());
        for (const Ref<Component>& ref : targets) {
            if (Component* component = ref.get())
                call(*component);
        }
    };

    for (const ContactRecord& rec : triggers) {
        if (Collider* a = rec.colliderA.get(); a && rec.colliderB) {
            deliver(*a, [&](Component& c) {
                if (Collider* other = rec.colliderB.get())
                    c.OnTriggerEnter(*other);
            });
        }
        if (Collider* b = rec.colliderB.get(); b && rec.colliderA) {
            deliver(*b, [&](Component& c) {
                if (Collider* other = rec.colliderA.get())
                    c.OnTriggerEnter(*other);
            });
        }
    }
    for (const Pending& p : contacts) {
        if (Collider* a = p.a.get(); a && p.b) {
            deliver(*a, [&](Component& c) { c.OnCollisionEnter(p.toA); });
        }
        if (Collider* b = p.b.get(); b && p.a) {
            deliver(*b, [&](Component& c) { c.OnCollisionEnter(p.toB); });
        }
    }
    triggers.clear();
    if (triggerEnters.empty())
        triggerEnters.swap(triggers);  // keep the capacity
}

}  // namespace engine::detail
