#pragma once
// Collision: the first contact of a rigid body with a solid collider, as OnCollisionEnter sees it.
#include "../engine/GameObject.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"

namespace engine {

class Collider;
class Rigidbody;

struct Collision {
    /// The other side of the contact: its object, collider and rigid body (empty if static).
    Ref<GameObject> gameObject;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    /// A world-space contact point; `normal` points from the other collider towards this one.
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    /// Velocity of this side relative to the other at the contact, units per second.
    Vector3 relativeVelocity{0, 0, 0};
};

}  // namespace engine
