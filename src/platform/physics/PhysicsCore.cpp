#include "PhysicsCore.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "../engine/GameObject.h"
#include "../engine/Log.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "BoxCollider.h"
#include "CapsuleCollider.h"
#include "CharacterController.h"
#include "Collision.h"
#include "HeightfieldCollider.h"
#include "Rigidbody.h"

namespace engine::detail {

namespace {

constexpr float kMinExtent = 1e-4f;

Vector3 Abs(const Vector3& v) {
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

/// The settings of a collider's shape, scale excluded (`kind` is the collider's kind()).
ShapeKey KeyOf(const Collider& collider, ColliderKind kind) {
    ShapeKey key;
    key.center = collider.center();
    switch (kind) {
        case ColliderKind::Box:
            key.size = static_cast<const BoxCollider&>(collider).size();
            break;
        case ColliderKind::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(collider);
            key.size = Vector3(c.radius(), c.height(), float(c.direction()));
            break;
        }
        case ColliderKind::CharacterController: {
            const auto& c = static_cast<const CharacterController&>(collider);
            key.size = Vector3(c.radius(), c.height(), 1.0f);
            break;
        }
        case ColliderKind::Heightfield: {
            const auto& h = static_cast<const HeightfieldCollider&>(collider);
            key.size = h.scale();
            key.heights = h.heights().data();
            key.rows = h.rows();
            key.cols = h.cols();
            key.minHeight = h.minHeight();
            key.maxHeight = h.maxHeight();
            break;
        }
    }
    return key;
}

/// Damping per second as Bullet wants it (the fraction of speed lost per second).
float BulletDamping(float perSecond) {
    return 1.0f - std::exp(-std::max(0.0f, perSecond));
}

}  // namespace

PhysicsCore::PhysicsCore(Scene& s) : scene(s) {
    CreateWorld();
    sphereProbe = std::make_unique<btSphereShape>(1.0f);
    boxProbe = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
    boxProbe->setMargin(0);
    probeObject = std::make_unique<btCollisionObject>();
    probeObject->setUserIndex(-1);
    overlapScratch.reserve(64);
    overlapCandidates.reserve(256);
}

PhysicsCore::~PhysicsCore() {
    // Unlink the components first, then take every object out before the world goes.
    for (auto& slot : slots) {
        if (!slot)
            continue;
        if (Collider* c = slot->collider.get()) {
            c->slot_ = -1;
            c->world_.reset();
        }
    }
    for (auto& body : bodies) {
        if (!body)
            continue;
        if (Rigidbody* rb = body->body.get()) {
            rb->slot_ = -1;
            rb->world_.reset();
        }
    }
    DestroyWorld();
}

void PhysicsCore::CreateWorld() {
    // Contact pools sized for a level's pairs at once. Bullet threads every slot of a pool
    // when the world is made (inside the level's first frame), so each slot costs its memory
    // whether it is used or not: a race level makes no body pairs at all and its contact
    // queries hold one or two at a time, the fire demo's bodies a handful, while 512 of each
    // touched ~550 KB. Past a pool, Bullet takes the heap as before.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 64;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), configuration.get());
    world->setGravity(ToBt(gravity));
    // Boxes on triangles get clipped face contacts (with their polyhedral features, below)
    // rather than one GJK point per step, which spins a box landing flat on a terrain.
    world->getDispatchInfo().m_enableSatConvex = true;
    world->setInternalTickCallback(&PhysicsCore::TickCallback, this, false);
    // Bounds are refreshed for moving objects only: static colliders sleep and are re-bounded
    // by PlaceObject when a script moves them.
    world->setForceUpdateAllAabbs(false);
    CollectPairsIfBodies();
    rayIndexDirty = true;
}

// Only bodies make broadphase pairs (see the filter groups), and only a body's step reads them.
// Without a body every pair the broadphase finds for a moved object is refused, so it is not
// searched for: the objects' bounds and the tree are kept exactly as before. The one trace of
// the skipped searches would be the broadphase's count of pairs made since its last pass, which
// sizes that pass's cleanup of stale pairs; from the first body on both counts are at least one
// more than the pairs there are (each pair was made, and counted, after it came), so the
// cleanup takes them all either way.
void PhysicsCore::CollectPairsIfBodies() {
    if (broadphase)
        static_cast<btDbvtBroadphase&>(*broadphase).m_deferedcollide =
            pairSearchSkip && bodyCount == 0;
}

void PhysicsCore::DestroyWorld() {
    if (!world)
        return;
    for (auto& slot : slots) {
        if (slot)
            EraseObject(*slot);
    }
    for (auto& body : bodies) {
        if (body)
            EraseBody(*body);
    }
    world.reset();
    rayIndexDirty = true;
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    configuration.reset();
}

void PhysicsCore::Rebuild() {
    DestroyWorld();
    CreateWorld();
    // Re-insert in registration order so that a reloaded scene steps like a fresh one.
    std::vector<int> order;
    for (int i = 0; i < int(slots.size()); ++i) {
        if (slots[i])
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return slots[a]->order < slots[b]->order; });
    for (int i : order)
        InsertObject(*slots[i], i);
    order.clear();
    for (int i = 0; i < int(bodies.size()); ++i) {
        if (bodies[i])
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return bodies[a]->order < bodies[b]->order; });
    for (int i : order)
        InsertBody(*bodies[i]);
    groupsDirty = true;
    triggerPairs.clear();
    previousTriggerPairs.clear();
    contactPairs.clear();
    previousContactPairs.clear();
}

// ---------------------------------------------------------------- registration

ColliderSlot* PhysicsCore::SlotOf(const Collider& collider) {
    if (collider.slot_ < 0 || !IsSelf(collider.world_))
        return nullptr;
    if (collider.slot_ >= int(slots.size()))
        return nullptr;
    return slots[collider.slot_].get();
}

BodySlot* PhysicsCore::BodyOf(const Rigidbody& body) {
    if (body.slot_ < 0 || !IsSelf(body.world_))
        return nullptr;
    if (body.slot_ >= int(bodies.size()))
        return nullptr;
    return bodies[body.slot_].get();
}

void PhysicsCore::AddCollider(Collider& collider) {
    if (SlotOf(collider))
        return;
    int index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = int(slots.size());
        slots.emplace_back();
    }
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = Ref<Collider>(collider);
    slot->kind = collider.kind();
    slot->order = nextOrder++;
    slot->isTrigger = collider.isTrigger();
    slot->layer = collider.gameObject().layer();
    slots[index] = std::move(slot);
    collider.slot_ = index;
    collider.world_ = Self();
    ++colliderCount;
    freshSlots.push_back(index);
    groupsDirty = true;

    ColliderSlot& s = *slots[index];
    const Transform& t = collider.transform();
    RecordChain(s.chain, t);
    s.pivot = t.position();
    s.rotation = t.rotation();
    s.key = KeyOf(collider, s.kind);
    s.key.scale = t.lossyScale();
    BuildShape(s, collider);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setUserIndex(index);
    s.object->setUserIndex2(-1);
    PlaceObject(s);
    InsertObject(s, index);
    AttachBodies(collider.gameObject());
}

void PhysicsCore::RemoveCollider(Collider& collider) {
    ColliderSlot* slot = SlotOf(collider);
    if (!slot) {
        collider.slot_ = -1;
        collider.world_.reset();
        return;
    }
    const int index = collider.slot_;
    collider.slot_ = -1;
    collider.world_.reset();
    const int body = slot->body;
    FreeSlot(index);
    if (body >= 0 && bodies[body]) {
        // The body loses its shape: rebuild it around the next collider of its object, if any.
        bodies[body]->collider = -1;
        if (Rigidbody* rb = bodies[body]->body.get())
            AttachBodies(rb->gameObject());
    }
}

void PhysicsCore::FreeSlot(int index) {
    ColliderSlot& slot = *slots[index];
    if (slot.body >= 0 && bodies[slot.body]) {
        BodySlot& body = *bodies[slot.body];
        // The rigid body still points at this shape: take it out until it is rebuilt.
        EraseBody(body);
        body.rigid.reset();
        body.collider = -1;
    }
    EraseObject(slot);
    slots[index].reset();
    freeSlots.push_back(index);
    --colliderCount;
    groupsDirty = true;
}

void PhysicsCore::AddBody(Rigidbody& body) {
    if (BodyOf(body))
        return;
    int index;
    if (!freeBodies.empty()) {
        index = freeBodies.back();
        freeBodies.pop_back();
    } else {
        index = int(bodies.size());
        bodies.emplace_back();
    }
    auto slot = std::make_unique<BodySlot>();
    slot->body = Ref<Rigidbody>(body);
    slot->order = nextOrder++;
    slot->emptyShape = std::make_unique<btEmptyShape>();
    bodies[index] = std::move(slot);
    body.slot_ = index;
    body.world_ = Self();
    ++bodyCount;
    CollectPairsIfBodies();
    AttachBodies(body.gameObject());
}

void PhysicsCore::RemoveBody(Rigidbody& body) {
    BodySlot* slot = BodyOf(body);
    const int index = body.slot_;
    body.slot_ = -1;
    body.world_.reset();
    if (!slot)
        return;
    // Keep the velocity for a later re-enable, as the component's own state.
    if (slot->rigid) {
        body.pendingVelocity_ = FromBt(slot->rigid->getLinearVelocity());
        body.pendingAngularVelocity_ = FromBt(slot->rigid->getAngularVelocity());
    }
    EraseBody(*slot);
    const int colliderIndex = slot->collider;
    slot->rigid.reset();
    bodies[index].reset();
    freeBodies.push_back(index);
    --bodyCount;
    CollectPairsIfBodies();
    if (colliderIndex >= 0 && slots[colliderIndex])
        DetachCollider(colliderIndex);
}

/// A collider that was a body's shape stands on its own again.
void PhysicsCore::DetachCollider(int index) {
    ColliderSlot& c = *slots[index];
    c.body = -1;
    groupsDirty = true;
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(index);
    c.object->setUserIndex2(-1);
    PlaceObject(c);
    InsertObject(c, index);
}

/// Pairs the Rigidbody of `object` (if registered) with the first collider of the object that
/// can be a body's shape, rebuilding the body when that choice changed.
void PhysicsCore::AttachBodies(GameObject& object) {
    Rigidbody* rb = object.GetComponent<Rigidbody>();
    BodySlot* body = rb ? BodyOf(*rb) : nullptr;
    if (!body)
        return;
    const int bodyIndex = rb->slot_;
    int chosen = -1;
    for (Collider* c : object.GetComponents<Collider>()) {
        ColliderSlot* s = SlotOf(*c);
        if (!s || s->kind == ColliderKind::Heightfield ||
            s->kind == ColliderKind::CharacterController) {
            continue;
        }
        chosen = c->slot_;
        break;
    }
    if (body->rigid && chosen == body->collider)
        return;
    Vector3 velocity = rb->pendingVelocity_;
    Vector3 angular = rb->pendingAngularVelocity_;
    if (body->rigid) {
        velocity = FromBt(body->rigid->getLinearVelocity());
        angular = FromBt(body->rigid->getAngularVelocity());
        EraseBody(*body);
        body->rigid.reset();
    }
    if (body->collider >= 0 && body->collider != chosen && slots[body->collider]) {
        DetachCollider(body->collider);
    }
    body->collider = chosen;
    groupsDirty = true;  // the movers list changes
    if (chosen >= 0) {
        ColliderSlot& s = *slots[chosen];
        EraseObject(s);
        s.object.reset();
        s.body = bodyIndex;
    }
    rb->pendingVelocity_ = velocity;
    rb->pendingAngularVelocity_ = angular;
    BuildBody(*body, bodyIndex);
    InsertBody(*body);
}

// ---------------------------------------------------------------- shapes and objects

void PhysicsCore::BuildShape(ColliderSlot& slot, Collider& collider) {
    const Vector3 scale = Abs(slot.key.scale);
    slot.hasShape = true;
    switch (slot.kind) {
        case ColliderKind::Box: {
            const auto& box = static_cast<const BoxCollider&>(collider);
            slot.halfExtents = glm::max(Abs(box.size()) * scale * 0.5f, Vector3(kMinExtent));
            auto shape = std::make_unique<btBoxShape>(ToBt(slot.halfExtents));
            const float smallest =
                std::min({slot.halfExtents.x, slot.halfExtents.y, slot.halfExtents.z});
            // The margin rounds the edges inside the box: kept small so that the seam between
            // two boxes laid end to end is no groove for a capsule sliding over it.
            shape->setMargin(std::min(0.01f, smallest * 0.5f));
            slot.shape = std::move(shape);
            break;
        }
        case ColliderKind::Capsule:
        case ColliderKind::CharacterController: {
            float radius, height;
            int axis;
            if (slot.kind == ColliderKind::Capsule) {
                const auto& c = static_cast<const CapsuleCollider&>(collider);
                axis = std::clamp(c.direction(), 0, 2);
                const float across = axis == 0   ? std::max(scale.y, scale.z)
                                     : axis == 1 ? std::max(scale.x, scale.z)
                                                 : std::max(scale.x, scale.y);
                radius = std::fabs(c.radius()) * across;
                height = std::fabs(c.height()) * scale[axis];
            } else {
                const auto& c = static_cast<const CharacterController&>(collider);
                axis = 1;  // controllers stay upright whatever their rotation
                radius = std::fabs(c.radius()) * std::max(scale.x, scale.z);
                height = std::fabs(c.height()) * scale.y;
            }
            radius = std::max(radius, kMinExtent);
            const float segment = std::max(0.0f, height - 2.0f * radius);
            slot.radius = radius;
            slot.halfHeight = segment * 0.5f;
            slot.axis = axis;
            if (axis == 0) {
                slot.shape = std::make_unique<btCapsuleShapeX>(radius, segment);
            } else if (axis == 2) {
                slot.shape = std::make_unique<btCapsuleShapeZ>(radius, segment);
            } else {
                slot.shape = std::make_unique<btCapsuleShape>(radius, segment);
            }
            break;
        }
        case ColliderKind::Heightfield: {
            const auto& h = static_cast<const HeightfieldCollider&>(collider);
            if (h.rows() < 2 || h.cols() < 2 ||
                h.heights().size() != std::size_t(h.rows()) * h.cols()) {
                slot.hasShape = false;
                slot.shape = std::make_unique<btEmptyShape>();
                break;
            }
            const Vector3 spacing = h.scale();
            // Raw samples with the height multiplier in the local scaling, so the data is
            // used in place. The shape's origin is the centre of its bounds.
            const float lo = spacing.y != 0 ? h.minHeight() / spacing.y : 0.0f;
            const float hi = spacing.y != 0 ? h.maxHeight() / spacing.y : 0.0f;
            auto shape = std::make_unique<btHeightfieldTerrainShape>(
                h.cols(), h.rows(), h.heights().data(), std::min(lo, hi), std::max(lo, hi), 1,
                true);
            shape->setLocalScaling(btVector3(spacing.x, spacing.y, spacing.z));
            slot.shape = std::move(shape);
            break;
        }
    }
}

void PhysicsCore::PlaceObject(ColliderSlot& slot, bool moved) {
    const Vector3 scale = slot.key.scale;
    Vector3 offset = slot.key.center * scale;
    Quaternion rotation = slot.rotation;
    if (slot.kind == ColliderKind::Heightfield) {
        const Vector3 spacing = slot.key.size;
        offset = Vector3(float(std::max(0, slot.key.cols - 1)) * spacing.x * 0.5f,
                         (slot.key.minHeight + slot.key.maxHeight) * 0.5f,
                         float(std::max(0, slot.key.rows - 1)) * spacing.z * 0.5f) +
                 slot.key.center;
    }
    const Vector3 origin = slot.pivot + rotation * offset;
    btQuaternion q = ToBt(rotation);
    if (slot.kind == ColliderKind::CharacterController)
        q = btQuaternion::getIdentity();
    slot.shapePose = btTransform(q, ToBt(origin));
    slot.unturned = IsIdentity(slot.shapePose.getBasis());
    if (moved && slot.inWorld && !slot.placedInWorld &&
        slot.kind != ColliderKind::CharacterController) {
        slot.placedInWorld = true;  // no longer among the query index's still objects
        rayIndexDirty = true;
    }
    if (slot.object) {
        slot.object->setWorldTransform(slot.shapePose);
        if (slot.inWorld)
            UpdateBounds(*slot.object);
    } else if (slot.body >= 0 && bodies[slot.body] && bodies[slot.body]->rigid) {
        btRigidBody& rigid = *bodies[slot.body]->rigid;
        rigid.setWorldTransform(slot.shapePose);
        rigid.setInterpolationWorldTransform(slot.shapePose);
        rigid.activate(true);
        if (bodies[slot.body]->inWorld)
            world->updateSingleAabb(&rigid);
    }
}

void PhysicsCore::InsertObject(ColliderSlot& slot, int index) {
    (void)index;
    if (!slot.object || slot.inWorld)
        return;
    int group, mask;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (slot.kind == ColliderKind::CharacterController) {
        group = kGroupController;
        mask = kGroupBody;
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        slot.object->setActivationState(DISABLE_DEACTIVATION);
    } else if (slot.isTrigger) {
        group = kGroupTrigger;
        mask = 0;
    } else {
        group = kGroupStatic;
        mask = kGroupBody;
    }
    if (slot.isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    slot.object->setCollisionFlags(flags);
    if (slot.kind != ColliderKind::CharacterController)
        slot.object->setActivationState(ISLAND_SLEEPING);
    world->addCollisionObject(slot.object.get(), group, mask);
    slot.inWorld = true;
    rayIndexDirty = true;
}

void PhysicsCore::EraseObject(ColliderSlot& slot) {
    if (slot.object && slot.inWorld && world)
        world->removeCollisionObject(slot.object.get());
    slot.inWorld = false;
    rayIndexDirty = true;
}

void PhysicsCore::BuildBody(BodySlot& body, int index) {
    Rigidbody& rb = *body.body;
    body.mass = rb.mass;
    body.drag = rb.drag;
    body.angularDrag = rb.angularDrag;
    body.useGravity = rb.useGravity;
    body.isKinematic = rb.isKinematic;
    body.detectCollisions = rb.detectCollisions;
    body.freezeRotation = rb.freezeRotation;

    ColliderSlot* shapeSlot = body.collider >= 0 ? slots[body.collider].get() : nullptr;
    btCollisionShape* shape = shapeSlot ? shapeSlot->shape.get() : body.emptyShape.get();
    if (shapeSlot && shapeSlot->kind == ColliderKind::Box) {
        // Face data: a box resting on triangles (a terrain) gets whole-face contacts instead of
        // one point per step, which rocks it. Only bodies need it; it is costly to build.
        auto* box = static_cast<btBoxShape*>(shape);
        if (box->getConvexPolyhedron() == nullptr)
            box->initializePolyhedralFeatures();
    }
    const float mass = body.isKinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0 && shapeSlot && shapeSlot->hasShape)
        shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    body.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *body.rigid;
    rigid.setUserIndex(body.collider);
    rigid.setUserIndex2(index);

    btTransform pose;
    if (shapeSlot) {
        pose = shapeSlot->shapePose;
    } else {
        const Transform& t = rb.transform();
        pose = btTransform(ToBt(t.rotation()), ToBt(t.position()));
    }
    rigid.setWorldTransform(pose);
    rigid.setInterpolationWorldTransform(pose);

    int flags = rigid.getCollisionFlags();
    if (body.isKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rigid.setActivationState(DISABLE_DEACTIVATION);
    }
    const bool trigger = shapeSlot && shapeSlot->isTrigger;
    if (trigger || !body.detectCollisions)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid.setCollisionFlags(flags);
    if (!body.useGravity)
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setDamping(BulletDamping(rb.drag), BulletDamping(rb.angularDrag));
    if (body.freezeRotation)
        rigid.setAngularFactor(0);
    if (shapeSlot && shapeSlot->hasShape && !body.isKinematic) {
        // Swept contacts for bodies that move more than half their size in a step, so that a
        // small body dropped on a thin surface (a terrain's triangles) does not pass through.
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        const float smallest = std::min({extent.x(), extent.y(), extent.z()});
        rigid.setCcdMotionThreshold(smallest * 0.5f);
        rigid.setCcdSweptSphereRadius(smallest * 0.4f);
    }
    if (!body.isKinematic) {
        rigid.setLinearVelocity(ToBt(rb.pendingVelocity_));
        rigid.setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
    }
    const Transform& t = rb.transform();
    body.writtenPivot = t.position();
    body.writtenRotation = t.rotation();
    body.written = true;
}

void PhysicsCore::InsertBody(BodySlot& body) {
    if (!body.rigid || body.inWorld)
        return;
    const bool trigger =
        body.collider >= 0 && slots[body.collider] && slots[body.collider]->isTrigger;
    const bool solid = body.collider >= 0 && body.detectCollisions && !trigger;
    const int group = solid ? kGroupBody : 0;
    const int mask = solid ? (kGroupStatic | kGroupController | kGroupBody) : 0;
    world->addRigidBody(body.rigid.get(), group, mask);
    rayIndexDirty = true;
    if (!body.useGravity)
        body.rigid->setGravity(btVector3(0, 0, 0));
    body.inWorld = true;
}

void PhysicsCore::EraseBody(BodySlot& body) {
    if (body.rigid && body.inWorld && world)
        world->removeRigidBody(body.rigid.get());
    body.inWorld = false;
    rayIndexDirty = true;
}

// ---------------------------------------------------------------- placement cache

bool PhysicsCore::ChainPlacementsMatch(ChainCache& cache, const Transform& transform) {
    if (cache.depth < 0)
        return false;
    // Placements compared only where written since: an unwritten link holds what was recorded.
    const Transform* t = &transform;
    for (int d = 0; d < cache.depth; ++d) {
        if (t == nullptr)
            return false;
        const PoseLink& link = cache.links[std::size_t(d)];
        if (t->handleIndex() != link.index || t->handleGeneration() != link.generation)
            return false;
        if (t->placementVersion() > cache.recordedAt &&
            (t->localPosition() != link.position || t->localRotation() != link.rotation ||
             t->localScale() != link.scale)) {
            return false;
        }
        t = t->parent();
    }
    if (t != nullptr)
        return false;
    // Written again with the same placements: they hold as recorded now, so the next check
    // needs only the change counts.
    cache.recordedAt = Transform::placementClock();
    return true;
}

void PhysicsCore::RecordChainWalk(ChainCache& cache, const Transform& transform) {
    cache.recordedAt = Transform::placementClock();
    int depth = 0;
    for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
        if (depth == ChainCache::kLinks) {
            cache.depth = -1;  // too deep to cache: compared as changed at every check
            deepChains = true;
            return;
        }
        t->Watch();
        PoseLink& link = cache.links[std::size_t(depth++)];
        link.index = t->handleIndex();
        link.generation = t->handleGeneration();
        link.position = t->localPosition();
        link.rotation = t->localRotation();
        link.scale = t->localScale();
    }
    cache.depth = depth;
}

void PhysicsCore::SyncChanges(bool everything) {
    const std::uint64_t since = syncEpoch;
    syncEpoch = Transform::AdvanceChangeEpoch();
    if (everything) {
        for (int i = 0; i < int(slots.size()); ++i) {
            if (slots[i])
                SyncSlot(i);
        }
    } else {
        if (groupsDirty)
            RebuildGroups();
        if (Transform::placementClock() == syncedClock && ownMoves.empty()) {
            // Nothing moved since the last sync (the epoch did not advance either).
        } else if (UnwatchedAlone()) {
            // Only transforms no collider hangs from changed (animated bones), past the moves.
        } else if (ControllersMovedAlone()) {
            SyncOwnMoves();
        } else if (syncEpoch != since) {
            // An epoch that did not advance: no transform anywhere changed since the last sync.
            for (ColliderGroup& group : groups)
                SyncGroup(group, since);
            groupChainsRecorded = std::all_of(groups.begin(), groups.end(), [](const auto& g) {
                return g.parent.rawGeneration() == 0 || g.chain.depth >= 0;
            });
        }
        for (int i : freshSlots) {
            if (i < int(slots.size()) && slots[i])
                SyncSlot(i);
        }
    }
    for (int i = 0; i < int(bodies.size()); ++i) {
        if (bodies[i])
            SyncBody(*bodies[i], i);
    }
    syncedClock = Transform::placementClock();
    syncedParenting = Transform::parentingRevision();
    syncedWatched = Transform::watchedClock();
    ownMoves.clear();
}

bool PhysicsCore::ControllersMovedAlone() {
    const std::uint64_t clock = Transform::placementClock();
    // MovesAlone for each of ownMoves, the conditions shared by every controller asked once.
    if (!ownMoves.empty() &&
        !(groupChainsRecorded && Transform::parentingRevision() == syncedParenting &&
          ControllerChainsCurrent())) {
        return false;  // the groups or the hierarchy changed since
    }
    for (int i : ownMoves) {
        const ColliderSlot* slot = slots[i].get();
        if (!slot || slot->kind != ColliderKind::CharacterController || slot->carriesColliders)
            return false;
    }
    if (clock == syncedClock)
        return true;
    if (clock != syncedClock + 1)
        return false;
    // One change: to a controller, when its transform holds the clock's count.
    for (int i : movers) {
        ColliderSlot* slot = slots[i].get();
        const Collider* collider = slot ? slot->collider.get() : nullptr;
        if (collider && collider->transform().placementVersion() == clock) {
            if (!MovesAlone(*slot))
                return false;
            if (std::find(ownMoves.begin(), ownMoves.end(), i) == ownMoves.end())
                ownMoves.push_back(i);
            return true;
        }
    }
    return false;
}

void PhysicsCore::SyncOwnMoves() {
    if (ownMoves.size() == 1 && slots[ownMoves.front()]->chainSlots.size() == 1) {
        // The usual move: one controller whose chain carries no other collider.
        const int i = slots[ownMoves.front()]->chainSlots.front();
        if (slots[i])
            SyncSlot(i);
        return;
    }
    ownChecks.clear();
    for (int i : ownMoves) {
        const std::vector<int>& chain = slots[i]->chainSlots;
        ownChecks.insert(ownChecks.end(), chain.begin(), chain.end());
    }
    if (ownMoves.size() > 1) {
        // In the walk's order, each once.
        std::sort(ownChecks.begin(), ownChecks.end(),
                  [this](int a, int b) { return slots[a]->syncRank < slots[b]->syncRank; });
        ownChecks.erase(std::unique(ownChecks.begin(), ownChecks.end()), ownChecks.end());
    }
    for (int i : ownChecks) {
        if (slots[i])
            SyncSlot(i);
    }
}

bool PhysicsCore::ListControllerChains() {
    chainsDirty = false;
    chainsRevision = Transform::parentingRevision();
    int rank = 0;
    for (const ColliderGroup& group : groups) {
        for (int i : group.slots) {
            if (i < int(slots.size()) && slots[i])
                slots[i]->syncRank = rank++;
        }
    }
    // Each controller's own transform and its ancestors, with the controller they lead to: a
    // collider on one of them is in that controller's chain, one below its own transform is
    // carried by it. One walk up from each collider instead of two for each controller and
    // collider.
    chainLinks.clear();
    ownLinks.clear();
    for (int c : movers) {
        ColliderSlot& controller = *slots[c];
        controller.chainSlots.clear();
        controller.carriesColliders = false;
        const Collider* cc = controller.collider.get();
        if (controller.kind != ColliderKind::CharacterController || !cc)
            continue;
        const Transform& own = cc->transform();
        for (const Transform* t = &own; t != nullptr; t = t->parent())
            chainLinks.push_back(ChainLink{t, &controller});
        ownLinks.push_back(ChainLink{&own, &controller});
    }
    for (int i = 0; i < int(slots.size()); ++i) {
        const Collider* other = slots[i] ? slots[i]->collider.get() : nullptr;
        if (!other)
            continue;
        const Transform& t = other->transform();
        for (const ChainLink& link : chainLinks) {
            if (link.transform == &t)
                link.controller->chainSlots.push_back(i);
        }
        for (const Transform* above = t.parent(); above != nullptr; above = above->parent()) {
            for (const ChainLink& link : ownLinks) {
                if (link.transform == above)
                    link.controller->carriesColliders = true;
            }
        }
    }
    for (int c : movers) {
        ColliderSlot& controller = *slots[c];
        std::sort(controller.chainSlots.begin(), controller.chainSlots.end(),
                  [this](int a, int b) { return slots[a]->syncRank < slots[b]->syncRank; });
    }
    return true;
}

void PhysicsCore::RebuildGroups() {
    groupsDirty = false;
    chainsDirty = true;
    groupChainsRecorded = false;  // new groups are checked whole by the next walk
    movers.clear();
    for (ColliderGroup& group : groups)
        group.slots.clear();
    for (int i = 0; i < int(slots.size()); ++i) {
        ColliderSlot* slot = slots[i].get();
        Collider* collider = slot ? slot->collider.get() : nullptr;
        if (!collider)
            continue;
        slot->parent = Ref<Transform>(collider->transform().parent());
        if (slot->kind == ColliderKind::CharacterController || slot->body >= 0)
            movers.push_back(i);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const ColliderGroup& g) { return g.parent == slot->parent; });
        if (it == groups.end()) {
            // A new group has no chain yet: its first sync checks all its colliders.
            ColliderGroup group;
            group.parent = slot->parent;
            groups.push_back(std::move(group));
            it = groups.end() - 1;
        }
        it->slots.push_back(i);
    }
    std::erase_if(groups, [](const ColliderGroup& g) { return g.slots.empty(); });
}

void PhysicsCore::SyncGroupSlots(const ColliderGroup& group, std::uint64_t since, bool all) {
    for (int i : group.slots) {
        if (i >= int(slots.size()) || !slots[i])
            continue;
        if (!all) {
            const Collider* collider = slots[i]->collider.get();
            if (collider && collider->transform().subtreeChangeEpoch() < since)
                continue;
        }
        SyncSlot(i);
    }
}

void PhysicsCore::SyncSlotChanges(int index, bool placement) {
    ColliderSlot& slot = *slots[index];
    Collider* collider = slot.collider.get();
    if (collider == nullptr) {
        // Destroyed without being disabled first: drop it.
        const int body = slot.body;
        FreeSlot(index);
        if (body >= 0 && bodies[body]) {
            if (Rigidbody* rb = bodies[body]->body.get())
                AttachBodies(rb->gameObject());
        }
        return;
    }
    // Nothing to do, the common case: no setting written since the shape was built and, when
    // asked, the chain as recorded.
    NoteLayerChanges();
    if (!slot.settingsWritten && (!placement || ChainMatches(slot.chain, collider->transform())))
        return;
    slot.settingsWritten = false;  // every setting is compared and brought up to date below
    const int layer = collider->gameObject().layer();
    if (collider->isTrigger() != slot.isTrigger || layer != slot.layer) {
        const bool triggerChanged = collider->isTrigger() != slot.isTrigger;
        slot.isTrigger = collider->isTrigger();
        slot.layer = layer;
        rayIndexDirty = true;
        if (triggerChanged) {
            if (slot.object) {
                EraseObject(slot);
                InsertObject(slot, index);
            } else if (slot.body >= 0 && bodies[slot.body]) {
                BodySlot& body = *bodies[slot.body];
                EraseBody(body);
                Rigidbody* rb = body.body.get();
                if (rb && body.rigid) {
                    rb->pendingVelocity_ = FromBt(body.rigid->getLinearVelocity());
                    rb->pendingAngularVelocity_ = FromBt(body.rigid->getAngularVelocity());
                }
                if (rb) {
                    BuildBody(body, slot.body);
                    InsertBody(body);
                }
            }
        }
    }
    const Transform& t = collider->transform();
    bool moved = placement && !ChainMatches(slot.chain, t);
    ShapeKey key = KeyOf(*collider, slot.kind);
    if (moved) {
        RecordChain(slot.chain, t);
        // Moved under another parent: the groups are rebuilt at the next sync.
        if (!(slot.parent == Ref<Transform>(t.parent())))
            groupsDirty = true;
        slot.pivot = t.position();
        slot.rotation = t.rotation();
        key.scale = t.lossyScale();
    } else {
        key.scale = slot.key.scale;
    }
    // A rebuilt shape is placed again too; taken out and put back, it left the query index.
    const bool placedElsewhere = moved;
    if (!(key == slot.key)) {
        slot.key = key;
        // The shape is referenced by its object or body: detach, rebuild, re-attach.
        if (slot.object) {
            EraseObject(slot);
            BuildShape(slot, *collider);
            slot.object->setCollisionShape(slot.shape.get());
            InsertObject(slot, index);
        } else if (slot.body >= 0 && bodies[slot.body]) {
            BodySlot& body = *bodies[slot.body];
            Rigidbody* rb = body.body.get();
            if (rb && body.rigid) {
                rb->pendingVelocity_ = FromBt(body.rigid->getLinearVelocity());
                rb->pendingAngularVelocity_ = FromBt(body.rigid->getAngularVelocity());
            }
            EraseBody(body);
            body.rigid.reset();
            BuildShape(slot, *collider);
            PlaceObject(slot);
            if (rb) {
                BuildBody(body, slot.body);
                InsertBody(body);
            }
        }
        moved = true;
    }
    if (!moved)
        return;
    if (slot.body >= 0 && bodies[slot.body]) {
        BodySlot& body = *bodies[slot.body];
        // A simulated body only follows its object when a script placed it elsewhere.
        if (!body.isKinematic && body.written && slot.pivot == body.writtenPivot &&
            slot.rotation == body.writtenRotation) {
            return;
        }
        body.writtenPivot = slot.pivot;
        body.writtenRotation = slot.rotation;
        body.written = true;
    }
    PlaceObject(slot, placedElsewhere);
}

void PhysicsCore::NoteSettingsWritten(const Collider& collider) {
    ColliderSlot* slot = SlotOf(collider);
    if (slot == nullptr || slot->settingsWritten)
        return;
    slot->settingsWritten = true;
    writtenSlots.push_back(collider.slot_);
}

void PhysicsCore::NoteChangedLayers() {
    layerChangesSeen = GameObject::layerChanges();
    for (int i = 0; i < int(slots.size()); ++i) {
        ColliderSlot* slot = slots[i].get();
        const Collider* collider = slot ? slot->collider.get() : nullptr;
        if (collider && !slot->settingsWritten && collider->gameObject().layer() != slot->layer) {
            slot->settingsWritten = true;
            writtenSlots.push_back(i);
        }
    }
}

// Settings written (size, radius, layer...) to colliders that did not move since are applied
// here, once per step, in slot order.
void PhysicsCore::ApplyWrittenSettings() {
    NoteLayerChanges();
    if (writtenSlots.empty())
        return;
    std::swap(applyingSlots, writtenSlots);
    std::sort(applyingSlots.begin(), applyingSlots.end());
    for (int i : applyingSlots) {
        // A slot synced since, or freed (and maybe taken by another collider), is up to date.
        if (i < int(slots.size()) && slots[i] && slots[i]->settingsWritten)
            SyncSlot(i, false);
    }
    applyingSlots.clear();
}

void PhysicsCore::SyncBody(BodySlot& body, int index) {
    Rigidbody* rb = body.body.get();
    if (rb == nullptr) {
        EraseBody(body);
        const int colliderIndex = body.collider;
        body.rigid.reset();
        bodies[index].reset();
        freeBodies.push_back(index);
        --bodyCount;
        CollectPairsIfBodies();
        if (colliderIndex >= 0 && slots[colliderIndex])
            DetachCollider(colliderIndex);
        return;
    }
    if (!body.rigid) {
        BuildBody(body, index);
        InsertBody(body);
        return;
    }
    const bool rebuild = rb->isKinematic != body.isKinematic ||
                         rb->detectCollisions != body.detectCollisions || rb->mass != body.mass ||
                         rb->freezeRotation != body.freezeRotation;
    if (rebuild) {
        rb->pendingVelocity_ = FromBt(body.rigid->getLinearVelocity());
        rb->pendingAngularVelocity_ = FromBt(body.rigid->getAngularVelocity());
        EraseBody(body);
        BuildBody(body, index);
        InsertBody(body);
        return;
    }
    if (rb->useGravity != body.useGravity) {
        body.useGravity = rb->useGravity;
        btRigidBody& rigid = *body.rigid;
        if (body.useGravity) {
            rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(ToBt(gravity));
        } else {
            rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(btVector3(0, 0, 0));
        }
        rigid.activate(true);
    }
    if (rb->drag != body.drag || rb->angularDrag != body.angularDrag) {
        body.drag = rb->drag;
        body.angularDrag = rb->angularDrag;
        body.rigid->setDamping(BulletDamping(body.drag), BulletDamping(body.angularDrag));
    }
    if (body.collider < 0) {
        // A body without a shape still follows script placement of its object.
        const Transform& t = rb->transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (p != body.writtenPivot || q != body.writtenRotation) {
            body.rigid->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
            body.writtenPivot = p;
            body.writtenRotation = q;
        }
    }
}

// ---------------------------------------------------------------- stepping

void PhysicsCore::Step(float dt) {
    Sync();
    ApplyWrittenSettings();
    freshSlots.clear();
    if (dt > 0 && bodyCount == 0) {
        // Nothing to simulate (a race has only controllers and static colliders): Bullet's
        // step would only walk every object. Queries and trigger tests do not need it.
        contactEnters.clear();
        previousContactPairs.clear();
    } else if (dt > 0) {
        contactPairs.clear();
        world->stepSimulation(dt, 0, dt);
        for (int i = 0; i < int(bodies.size()); ++i) {
            if (!bodies[i] || !bodies[i]->inWorld || bodies[i]->isKinematic)
                continue;
            BodySlot& body = *bodies[i];
            Rigidbody* rb = body.body.get();
            if (!rb || !body.rigid->isActive())
                continue;
            const btTransform& pose = body.rigid->getWorldTransform();
            const Quaternion rotation = FromBt(pose.getRotation());
            Vector3 pivot = FromBt(pose.getOrigin());
            ColliderSlot* shapeSlot = body.collider >= 0 ? slots[body.collider].get() : nullptr;
            if (shapeSlot)
                pivot -= rotation * (shapeSlot->key.center * shapeSlot->key.scale);
            Transform& t = rb->transform();
            t.setPosition(pivot);
            t.setRotation(rotation);
            // Read back what the transform holds, so that the next sync sees no script move.
            body.writtenPivot = t.position();
            body.writtenRotation = t.rotation();
            body.written = true;
            if (shapeSlot) {
                RecordChain(shapeSlot->chain, t);
                shapeSlot->pivot = body.writtenPivot;
                shapeSlot->rotation = body.writtenRotation;
                shapeSlot->shapePose = pose;
                shapeSlot->unturned = IsIdentity(pose.getBasis());
            }
        }
        std::sort(contactPairs.begin(), contactPairs.end());
        contactPairs.erase(std::unique(contactPairs.begin(), contactPairs.end(),
                                       [](const ContactRecord& x, const ContactRecord& y) {
                                           return x.key == y.key;
                                       }),
                           contactPairs.end());
        contactEnters.clear();
        std::set_difference(contactPairs.begin(), contactPairs.end(), previousContactPairs.begin(),
                            previousContactPairs.end(), std::back_inserter(contactEnters));
        std::swap(contactPairs, previousContactPairs);
    } else {
        contactEnters.clear();
    }
    DetectTriggers();
    DeliverEvents();
}

}  // namespace engine::detail
