#pragma once
// Rigidbody: makes its object's first collider a simulated body. Each physics step moves the
// object to the body's pose; moving the object by script teleports the body. The first contact
// with a solid collider sends OnCollisionEnter to both objects. Settings changed between steps
// are applied before the next query or step.
#include <cstdint>
#include <memory>
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Math.h"

namespace engine {

namespace detail {
struct PhysicsCore;
}

enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public ComponentOf<Rigidbody> {
public:
    static constexpr std::string_view kTypeName = "Rigidbody";

    float mass = 1.0f;          // kilograms
    float drag = 0.0f;          // linear damping, per second
    float angularDrag = 0.05f;  // angular damping, per second
    /// Gravity pulls the body (Physics::gravity()).
    bool useGravity = true;
    /// Off: the body takes part in no contact, query or event; it keeps following its object.
    bool detectCollisions = true;
    /// Kinematic: moved only by its object's transform, pushes bodies, gets contacts.
    bool isKinematic = false;
    /// Keeps the body from turning.
    bool freezeRotation = false;

    Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    /// Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void setAngularVelocity(const Vector3& w);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();

    ~Rigidbody() override;
    void Fields(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::PhysicsCore;
    // The body lives in the PhysicsWorld; these hold the values set while it does not exist.
    Vector3 pendingVelocity_{0, 0, 0};
    Vector3 pendingAngularVelocity_{0, 0, 0};
    int slot_ = -1;  // index in the world's body table
    std::weak_ptr<detail::PhysicsCore> world_;
};

}  // namespace engine
