#pragma once
// PlayerControls: the fire demo's free-look viewer. It glides over the terrain at a fixed
// height, holds an igniter in front of the camera and drops it on "Fire1"; a new one is held
// `m_respawnDelay` seconds after each release. "escape" quits.
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {
class Camera;
class Rigidbody;
}  // namespace engine

namespace fire {

class FireIgniter;

class PlayerControls final : public engine::ComponentOf<PlayerControls> {
public:
    static constexpr std::string_view kTypeName = "PlayerControls";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Takes the main camera, places it and makes the first igniter.
    void Start() override;
    /// Quit, move, turn, release and respawn the igniter, place the camera.
    void Update() override;

    // State seen by tests and the demo.
    engine::GameObject* equipedIgniter() const { return m_equipedIgniter.get(); }
    float timer() const { return m_timer; }

    // Settings (the scene sets them).
    engine::Ref<engine::GameObject> m_fireIgniter;
    float m_movementSpeed = 5;
    float m_rotationSpeed = 2;
    float m_cameraHeightOffset = 2;
    float m_respawnDelay = 5;

private:
    void updateCameraTransform();
    void createNewIgniter();

    engine::Ref<engine::GameObject> m_equipedIgniter;
    engine::Ref<engine::Rigidbody> m_rigidBody;
    engine::Ref<FireIgniter> m_igniter;
    engine::Ref<engine::Camera> m_camera;
    float m_timer = 0;
};

}  // namespace fire
