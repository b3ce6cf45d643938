#pragma once
// CharacterController: a kinematic, upright capsule moved by sweep-and-slide. It is blocked by
// solid colliders (other controllers included), passes through triggers (reporting enters at the
// next physics step) and is not pushed by anything. Disabling the component (or deactivating its
// object) removes it as a collider: rays, casts and other controllers pass through it.
#include <cstdint>
#include <string_view>

#include "Collider.h"
#include "QueryTriggerInteraction.h"
#include "RaycastHit.h"

namespace engine {

/// Which sides of the capsule touched something during the last move.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(std::uint8_t(a) | std::uint8_t(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (std::uint8_t(flags) & std::uint8_t(flag)) != 0;
}

class CharacterController final : public ComponentOf<CharacterController, Collider> {
public:
    static constexpr std::string_view kTypeName = "CharacterController";

    /// Capsule radius and total height (caps included), local units times the object's scale.
    float radius() const { return radius_; }
    void setRadius(float radius) {
        radius_ = radius;
        MarkSettingsWritten();
    }
    float height() const { return height_; }
    void setHeight(float height) {
        height_ = height;
        MarkSettingsWritten();
    }
    /// Gap kept between the capsule and what it touches, world units.
    float skinWidth = 0.08f;
    /// Steepest ground still walkable (and that resets the fall speed), degrees.
    float slopeLimit = 45.0f;
    /// Highest ledge climbed without jumping, world units.
    float stepOffset = 0.3f;

    /// Moves by `velocityPerSecond` (units per second; its y is ignored) times this frame's
    /// delta time, with gravity accumulated while airborne. Returns isGrounded().
    bool SimpleMove(const Vector3& velocityPerSecond);
    /// Moves by `delta` world units (no gravity), sliding along what it hits.
    CollisionFlags Move(const Vector3& delta);

    /// Physics::Raycast in the controller's scene, for a ray near the capsule (a racer's
    /// ground probe): the same answer, found among the still colliders the controller's moves
    /// keep listed around it where they hold the ray, instead of searching the scene's index.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance, std::uint32_t layerMask,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    /// Standing on walkable ground after the last move.
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    /// Displacement of the last move divided by its delta time, units per second.
    Vector3 velocity() const { return velocity_; }

    ColliderKind kind() const override { return ColliderKind::CharacterController; }
    void Fields(FieldVisitor& visitor) override;

private:
    friend struct detail::PhysicsCore;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float fallSpeed_ = 0;  // downward speed from gravity, units per second (>= 0)
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_{0, 0, 0};
    // cos(slopeLimit), worked out again only when the limit changes (compared bit for bit).
    std::uint32_t minWalkYFor_ = 0;
    bool minWalkYKnown_ = false;
    float minWalkY_ = 0;
};

}  // namespace engine
