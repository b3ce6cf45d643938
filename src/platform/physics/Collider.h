#pragma once
// Collider: base of every physics shape on a scene object. A collider takes part in the scene's
// PhysicsWorld while it is enabled and its object is active; a disabled or inactive collider is
// invisible to every query and event. Its layer is its object's layer.
#include <cstdint>
#include <memory>

#include "../engine/Component.h"
#include "../engine/Math.h"

namespace engine {

class Rigidbody;
namespace detail {
struct PhysicsCore;
}

/// World-space axis-aligned bounds.
struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 extents() const { return (max - min) * 0.5f; }
};

enum class ColliderKind : std::uint8_t { Box, Capsule, Heightfield, CharacterController };

class Collider : public Component {
public:
    ~Collider() override;

    /// Offset of the shape's centre from the object's pivot, in local units (scaled and rotated
    /// with the object). Shape settings set here (this, size, radius, height, direction, and the
    /// object's layer) apply at the next physics step, at once for a collider enabled in this
    /// frame, or after Physics::SyncTransforms(); placement changes apply at the next query.
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& center);

    /// A trigger is passed through by controllers and bodies and reports OnTriggerEnter; a solid
    /// collider blocks them. Changing it takes effect at once (also on the next query).
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);

    virtual ColliderKind kind() const = 0;
    /// World-space bounds of the shape at the object's current placement.
    Bounds bounds() const;
    /// The point of the shape nearest to `position` (the position itself when inside). A
    /// heightfield answers the surface point straight above or below `position`.
    Vector3 ClosestPoint(const Vector3& position) const;
    /// The rigid body whose shape this collider is (a Rigidbody on the same object), or nullptr.
    Rigidbody* attachedRigidbody() const;

    void Fields(FieldVisitor& visitor) override;
    void OnEnable() final;
    void OnDisable() final;

protected:
    Collider() = default;
    /// Asks the world to rebuild this collider's shape and filters before the next query.
    void MarkChanged();
    /// Tells the world a shape setting was written: it is checked at the next step (or at an
    /// earlier sync of this collider), instead of every collider's settings at every step.
    void MarkSettingsWritten();

private:
    friend struct detail::PhysicsCore;
    Vector3 center_{0, 0, 0};
    bool isTrigger_ = false;
    int slot_ = -1;                             // index in the world's collider table
    std::weak_ptr<detail::PhysicsCore> world_;  // the world it is registered with
};

}  // namespace engine
