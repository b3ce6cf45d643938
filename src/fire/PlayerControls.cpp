/*
 * Moves a viewer over the terrain from keyboard and mouse input and lets it hold, release and
 * renew an igniter. The viewer's own transform leads: Update moves and turns it, then
 * updateCameraTransform corrects its height and copies the pose to the camera. m_timer is both
 * state and clock: while equal to m_respawnDelay a release is possible, and below it the wait for
 * the next igniter is running.
 */
#include "PlayerControls.h"

#include "FireIgniter.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/terrain/Terrain.h"

namespace fire {

void PlayerControls::Fields(engine::FieldVisitor& v) {
    v.Field("m_fireIgniter", m_fireIgniter,
            {"the igniter template (a FireIgniter and a rigid body)"});
    v.Field("m_movementSpeed", m_movementSpeed, {"movement speed", "world units per second"});
    v.Field("m_rotationSpeed", m_rotationSpeed, {"turning per unit of mouse movement", "degrees"});
    v.Field("m_cameraHeightOffset", m_cameraHeightOffset,
            {"height of the viewer above the terrain", "world units"});
    v.Field("m_respawnDelay", m_respawnDelay,
            {"from a release until the next igniter is held", "seconds"});
}

void PlayerControls::Start() {
    m_camera = engine::Camera::main();
    // Must come before the igniter is made, which takes its place from the viewer's height and its
    // direction from the camera's rotation.
    updateCameraTransform();
    createNewIgniter();
    m_timer = m_respawnDelay;
}

void PlayerControls::updateCameraTransform() {
    engine::Transform& self = transform();
    engine::Vector3 position = self.position();
    const engine::Terrain* terrain = engine::Terrain::activeTerrain();
    // Without a terrain the ground counts as height 0, so the viewer sits at m_cameraHeightOffset.
    const float h = terrain != nullptr ? terrain->SampleHeight(position) : 0.0f;
    position.y = h + m_cameraHeightOffset;
    if (engine::Camera* camera = m_camera.get()) {
        camera->transform().setPosition(position);
        camera->transform().setRotation(self.rotation());
    }
    self.setPosition(position);
}

void PlayerControls::createNewIgniter() {
    engine::GameObject* prefab = m_fireIgniter.get();
    if (prefab == nullptr)
        return;
    engine::Transform& self = transform();
    const engine::Camera* camera = m_camera.get();
    const engine::Quaternion view =
        camera != nullptr ? camera->transform().rotation() : self.rotation();
    // Down 0.75 in world space, then 0.35 and 1.5 along the view's x and z axes: an unrotated
    // viewer at (0, 2, 0) holds the igniter at (0.35, 1.25, 1.5).
    const engine::Vector3 at =
        self.position() - engine::Vector3(0, 0.75f, 0) + view * engine::Vector3(0.35f, 0, 1.5f);

    engine::GameObject& igniter = gameObject().scene().Instantiate(*prefab, at, view, &self);
    m_equipedIgniter = &igniter;
    igniter.transform().Rotate(engine::Vector3(0, 15, 0), engine::Space::Self);
    igniter.transform().Rotate(engine::Vector3(24, 0, 0), engine::Space::Self);

    if (engine::Rigidbody* body = igniter.GetComponent<engine::Rigidbody>()) {
        // While held, the igniter must neither fall nor collide; the release in Update turns both
        // back on.
        body->useGravity = false;
        body->detectCollisions = false;
        m_rigidBody = body;
    } else {
        // Forgets the previous igniter's body, which the next release would otherwise switch
        // instead.
        m_rigidBody.reset();
        engine::Log::Warning(
            "No Rigidbody found as a component on fireIgniter, you sure you don't need one?");
    }
    if (FireIgniter* fireIgniter = igniter.GetComponent<FireIgniter>()) {
        fireIgniter->setEnabled(false);
        m_igniter = fireIgniter;
    } else {
        m_igniter.reset();
        engine::Log::Warning(
            "No FireIgniter found as a component on GameObject used to start the fire.");
    }
}

void PlayerControls::Update() {
    engine::Application& app = engine::Application::Current();
    // The key reads as down for as long as it is held, so the second test keeps the request to
    // one.
    if (engine::Input::GetKey("escape") && !app.quitRequested())
        app.Quit();

    const float dt = engine::Time::deltaTime();
    engine::Transform& self = transform();
    self.Translate(engine::Vector3(engine::Input::GetAxis("Horizontal") * m_movementSpeed * dt, 0,
                                   engine::Input::GetAxis("Vertical") * m_movementSpeed * dt),
                   engine::Space::Self);
    // Not scaled by frame time: at speed 2 an axis value of 3 turns 6 degrees in a frame of
    // whatever length.
    self.Rotate(engine::Vector3(-engine::Input::GetAxis("Mouse Y") * m_rotationSpeed,
                                engine::Input::GetAxis("Mouse X") * m_rotationSpeed, 0),
                engine::Space::Self);
    // Pitch and yaw about the viewer's own axes build up roll; zeroing z keeps the horizon level.
    const engine::Vector3 euler = self.eulerAngles();
    self.setEulerAngles(engine::Vector3(euler.x, euler.y, 0));

    if (m_timer < m_respawnDelay)
        m_timer -= dt;
    // The exact comparison holds because m_timer was assigned m_respawnDelay itself, not a
    // computed value.
    if (m_timer == m_respawnDelay && engine::Input::GetButtonDown("Fire1") && m_fireIgniter) {
        // The released igniter drops from where it is and starts a fire on its first contact;
        // it stays a child of the viewer and is not tracked any further.
        if (engine::Rigidbody* body = m_rigidBody.get()) {
            body->useGravity = true;
            body->detectCollisions = true;
        }
        if (FireIgniter* igniter = m_igniter.get())
            igniter->setEnabled(true);
        // Breaks that equality and so starts the countdown: with a delay of 5 and a 0.02 s frame,
        // m_timer becomes 4.98 and further presses are ignored.
        m_timer -= dt;
    }
    if (m_timer <= 0) {
        m_timer = m_respawnDelay;
        createNewIgniter();
    }
    // Moving along a pitched view also changes the height, which is put right here.
    updateCameraTransform();
}

}  // namespace fire
