#pragma once
// RaycastHit: what a ray, line or sphere cast hit.
#include "../engine/GameObject.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "../engine/Transform.h"

namespace engine {

class Collider;

struct RaycastHit {
    Ref<Collider> collider;
    /// The object that owns the hit collider.
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
    /// World-space contact point and the surface normal there (unit length).
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    /// From the query's origin to `point` along the query direction, world units.
    float distance = 0;
};

}  // namespace engine
