#pragma once
// PhysicsFixture: TestWorld with the physics components registered, plus builders for boxes and
// controllers, and a component that records the physics callbacks it receives.
#include <functional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/engine/Component.h"
#include "platform/engine/TagsAndLayers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace physicstest {

/// Journal of OnTriggerEnter / OnCollisionEnter, by the other object's name.
class ContactRecorder final : public engine::ComponentOf<ContactRecorder> {
public:
    static constexpr std::string_view kTypeName = "ContactRecorder";
    std::vector<std::string> triggers;
    std::vector<std::string> collisions;
    engine::Collision lastCollision;
    std::function<void(engine::Collider&)> onTrigger;

    void OnTriggerEnter(engine::Collider& other) override {
        triggers.push_back(other.gameObject().name());
        if (onTrigger)
            onTrigger(other);
    }
    void OnCollisionEnter(const engine::Collision& collision) override {
        collisions.push_back(collision.gameObject ? collision.gameObject->name() : "<gone>");
        lastCollision = collision;
    }
};

/// Moves the trigger entries each recorder heard into `journal` as "frame:recorder>name".
inline void DrainTriggers(int frame, std::size_t recorder, std::vector<std::string>& log,
                          std::vector<std::string>& journal) {
    for (const std::string& name : log)
        journal.push_back(std::to_string(frame) + ":" + std::to_string(recorder) + ">" + name);
    log.clear();
}
inline void DrainTriggers(int frame, const std::vector<std::vector<std::string>*>& logs,
                          std::vector<std::string>& journal) {
    for (std::size_t r = 0; r < logs.size(); ++r)
        DrainTriggers(frame, r, *logs[r], journal);
}

/// Runs a function in Update (a script moving its object each frame).
class Driver final : public engine::ComponentOf<Driver> {
public:
    static constexpr std::string_view kTypeName = "Driver";
    std::function<void()> update;
    void Update() override {
        if (update)
            update();
    }
};

class PhysicsFixture : public TestWorld {
protected:
    /// The step the races run at.
    static constexpr float kRaceDt = 1.0f / 300.0f;

    PhysicsFixture() { engine::RegisterPhysicsComponents(); }

    int Layer(std::string_view name) { return app().tagsAndLayers().LayerIndex(name).value(); }
    std::uint32_t Mask(std::initializer_list<std::string_view> names) {
        return app().tagsAndLayers().Mask(names);
    }
    engine::PhysicsWorld& world() { return scene().System<engine::PhysicsWorld>(); }

    engine::BoxCollider& Box(std::string name, engine::Vector3 center, engine::Vector3 size,
                             std::string tag = "Untagged", std::string_view layer = "Default",
                             bool trigger = false) {
        engine::GameObject& go = Create(std::move(name));
        go.setTag(std::move(tag));
        go.setLayer(Layer(layer));
        go.transform().setPosition(center);
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.setSize(size);
        box.setIsTrigger(trigger);
        return box;
    }

    /// A racer-like controller: pivot at its feet, capsule 2 high, radius 0.5.
    engine::CharacterController& Controller(std::string name, engine::Vector3 pivot) {
        engine::GameObject& go = Create(std::move(name));
        go.transform().setPosition(pivot);
        auto& cc = go.AddComponent<engine::CharacterController>();
        cc.setCenter(engine::Vector3(0, 1, 0));
        return cc;
    }

    /// Makes `cc` SimpleMove with `velocity` every frame from its Update.
    void DriveEachFrame(engine::CharacterController& cc, engine::Vector3 velocity) {
        auto& driver = cc.gameObject().AddComponent<Driver>();
        engine::Ref<engine::CharacterController> ref(cc);
        driver.update = [ref, velocity] {
            if (ref)
                ref->SimpleMove(velocity);
        };
    }
};

}  // namespace physicstest
