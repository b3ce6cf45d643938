// When a collider's shape settings and its object's layer, written through their setters (or a
// field visitor), reach the world's queries: at the next step for a collider that stays put, at
// the next query for one whose object moved, at once after Physics::SyncTransforms() and for a
// collider enabled after the write.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/physics/CapsuleCollider.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::Vector3;

/// One setting: the collider it is written to, the write (given the "Water" layer's index), and
/// a point that only the written shape reaches, looked for in the layers of `layer`.
struct SettingCase {
    std::string name;
    std::function<Collider&(engine::GameObject&)> make;
    std::function<void(Collider&, int water)> write;
    Vector3 probe;
    std::string_view layer = "Default";
};

std::vector<SettingCase> SettingCases() {
    auto box = [](engine::GameObject& go) -> Collider& {
        return go.AddComponent<engine::BoxCollider>();
    };
    auto capsule = [](engine::GameObject& go) -> Collider& {
        return go.AddComponent<engine::CapsuleCollider>();
    };
    auto controller = [](engine::GameObject& go) -> Collider& {
        return go.AddComponent<engine::CharacterController>();
    };
    auto asBox = [](Collider& c) -> engine::BoxCollider& {
        return static_cast<engine::BoxCollider&>(c);
    };
    auto asCapsule = [](Collider& c) -> engine::CapsuleCollider& {
        return static_cast<engine::CapsuleCollider&>(c);
    };
    auto asController = [](Collider& c) -> engine::CharacterController& {
        return static_cast<engine::CharacterController&>(c);
    };
    return {
        {"box size", box, [=](Collider& c, int) { asBox(c).setSize(Vector3(1, 6, 1)); },
         Vector3(0, 2, 0)},
        {"box center", box, [](Collider& c, int) { c.setCenter(Vector3(0, 2, 0)); },
         Vector3(0, 2, 0)},
        {"capsule radius", capsule, [=](Collider& c, int) { asCapsule(c).setRadius(2); },
         Vector3(1.5f, 0, 0)},
        {"capsule height", capsule, [=](Collider& c, int) { asCapsule(c).setHeight(6); },
         Vector3(0, 2.5f, 0)},
        {"capsule direction", capsule, [=](Collider& c, int) { asCapsule(c).setDirection(0); },
         Vector3(0.8f, 0, 0)},
        {"controller radius", controller, [=](Collider& c, int) { asController(c).setRadius(2); },
         Vector3(1.5f, 0, 0)},
        {"controller height", controller, [=](Collider& c, int) { asController(c).setHeight(6); },
         Vector3(0, 2.5f, 0)},
        {"controller center", controller, [](Collider& c, int) { c.setCenter(Vector3(0, 2, 0)); },
         Vector3(0, 2, 0)},
        {"layer", box, [](Collider& c, int water) { c.gameObject().setLayer(water); },
         Vector3(0, 0, 0), "Water"},
    };
}

class ColliderSettingsTest : public PhysicsFixture {
protected:
    /// Whether a small box around `at` overlaps a collider of the layer named `layer`.
    bool Occupied(const Vector3& at, std::string_view layer) {
        std::array<engine::Ref<Collider>, 4> found;
        return Physics::OverlapBox(at, Vector3(0.05f), found, Mask({layer}),
                                   QueryTriggerInteraction::Collide) > 0;
    }

    /// A collider of the case's kind at the origin, as built and stepped once.
    Collider& Make(const SettingCase& c) {
        Collider& collider = c.make(Create(c.name));
        Step(1);
        EXPECT_FALSE(Occupied(c.probe, c.layer)) << "the point is inside the unwritten shape";
        return collider;
    }
};

TEST_F(ColliderSettingsTest, AStillColliderTakesAWrittenSettingAtTheNextStep) {
    for (const SettingCase& c : SettingCases()) {
        SCOPED_TRACE(c.name);
        Collider& collider = Make(c);
        c.write(collider, Layer("Water"));
        EXPECT_FALSE(Occupied(c.probe, c.layer)) << "applied before the step";
        Step(1);
        EXPECT_TRUE(Occupied(c.probe, c.layer));
        scene().DestroyImmediate(collider.gameObject());
    }
}

TEST_F(ColliderSettingsTest, AMovedColliderTakesAWrittenSettingAtTheNextQuery) {
    for (const SettingCase& c : SettingCases()) {
        SCOPED_TRACE(c.name);
        Collider& collider = Make(c);
        c.write(collider, Layer("Water"));
        collider.transform().setPosition(Vector3(0, 0, 0.01f));
        EXPECT_TRUE(Occupied(c.probe, c.layer));
        scene().DestroyImmediate(collider.gameObject());
    }
}

TEST_F(ColliderSettingsTest, SyncTransformsAppliesAWrittenSettingAtOnce) {
    for (const SettingCase& c : SettingCases()) {
        SCOPED_TRACE(c.name);
        Collider& collider = Make(c);
        c.write(collider, Layer("Water"));
        Physics::SyncTransforms();
        EXPECT_TRUE(Occupied(c.probe, c.layer));
        scene().DestroyImmediate(collider.gameObject());
    }
}

TEST_F(ColliderSettingsTest, ASettingWrittenWhileDisabledIsBuiltWhenEnabled) {
    for (const SettingCase& c : SettingCases()) {
        SCOPED_TRACE(c.name);
        Collider& collider = Make(c);
        collider.setEnabled(false);
        c.write(collider, Layer("Water"));
        Step(1);
        EXPECT_FALSE(Occupied(c.probe, c.layer)) << "a disabled collider is in no query";
        collider.setEnabled(true);
        EXPECT_TRUE(Occupied(c.probe, c.layer));
        scene().DestroyImmediate(collider.gameObject());
    }
}

// A collider destroyed after a write leaves no mark that touches the one taking its slot, and
// the other colliders written in the same frame still take their settings at the step.
TEST_F(ColliderSettingsTest, WritesToSeveralCollidersOneOfThemGoneApplyToTheRest) {
    auto& a = Box("a", Vector3(0, 0, 0), Vector3(1, 1, 1));
    auto& b = Box("b", Vector3(10, 0, 0), Vector3(1, 1, 1));
    auto& c = Box("c", Vector3(20, 0, 0), Vector3(1, 1, 1));
    Step(1);
    c.setSize(Vector3(1, 6, 1));
    a.setSize(Vector3(1, 6, 1));
    b.setSize(Vector3(1, 6, 1));
    scene().DestroyImmediate(b.gameObject());
    auto& d = Box("d", Vector3(10, 0, 0), Vector3(1, 1, 1));  // takes b's slot
    Step(1);
    EXPECT_TRUE(Occupied(Vector3(0, 2, 0), "Default"));
    EXPECT_TRUE(Occupied(Vector3(20, 2, 0), "Default"));
    EXPECT_FALSE(Occupied(Vector3(10, 2, 0), "Default"));
    EXPECT_TRUE(Occupied(Vector3(10, 0.4f, 0), "Default"));
    EXPECT_EQ(d.size(), Vector3(1, 1, 1));
}

// A layer set back to what it was before the step changes nothing; one object's layer change
// leaves the others' as they are.
TEST_F(ColliderSettingsTest, LayersChangedAndChangedBackBeforeTheStep) {
    auto& a = Box("a", Vector3(0, 0, 0), Vector3(1, 1, 1));
    auto& b = Box("b", Vector3(10, 0, 0), Vector3(1, 1, 1));
    Step(1);
    a.gameObject().setLayer(Layer("Water"));
    a.gameObject().setLayer(Layer("Default"));
    b.gameObject().setLayer(Layer("Water"));
    Step(1);
    EXPECT_TRUE(Occupied(Vector3(0, 0, 0), "Default"));
    EXPECT_FALSE(Occupied(Vector3(10, 0, 0), "Default"));
    EXPECT_TRUE(Occupied(Vector3(10, 0, 0), "Water"));
}

/// Writes `value` into every Vector3 field called `name` and leaves the rest as they are, as a
/// template's field reader does.
class Vector3Writer final : public engine::FieldVisitor {
public:
    Vector3Writer(std::string_view name, Vector3 value) : name_(name), value_(value) {}
    void Field(std::string_view name, Vector3& value, const engine::FieldInfo&) override {
        if (name == name_)
            value = value_;
    }
    void Field(std::string_view, bool&, const engine::FieldInfo&) override {}
    void Field(std::string_view, int&, const engine::FieldInfo&) override {}
    void Field(std::string_view, float&, const engine::FieldInfo&) override {}
    void Field(std::string_view, std::string&, const engine::FieldInfo&) override {}
    void Field(std::string_view, engine::Vector2&, const engine::FieldInfo&) override {}
    void Field(std::string_view, engine::Vector4&, const engine::FieldInfo&) override {}
    void Field(std::string_view, engine::Quaternion&, const engine::FieldInfo&) override {}
    void Field(std::string_view, std::vector<int>&, const engine::FieldInfo&) override {}
    void Field(std::string_view, std::vector<float>&, const engine::FieldInfo&) override {}
    void Field(std::string_view, std::vector<std::string>&, const engine::FieldInfo&) override {}
    void Field(std::string_view, std::vector<engine::Vector2>&, const engine::FieldInfo&) override {
    }
    void Field(std::string_view, std::vector<Vector3>&, const engine::FieldInfo&) override {}
    void RefField(std::string_view, engine::RefSlot&, const engine::FieldInfo&) override {}
    void RefListField(std::string_view, std::vector<engine::RefSlot>&, const engine::RefSlot&,
                      const engine::FieldInfo&) override {}
    void RecordList(std::string_view, std::size_t, const std::function<void(std::size_t)>&,
                    const std::function<void(std::size_t, FieldVisitor&)>&,
                    const engine::FieldInfo&) override {}
    void Record(std::string_view, const std::function<void(FieldVisitor&)>&,
                const engine::FieldInfo&) override {}

private:
    std::string_view name_;
    Vector3 value_;
};

TEST_F(ColliderSettingsTest, FieldsWrittenByAVisitorApplyAtTheNextStep) {
    auto& box = Box("box", Vector3(0, 0, 0), Vector3(1, 1, 1));
    auto& cc = Controller("cc", Vector3(10, 0, 0));  // capsule from y 0 to 2
    Step(1);
    Vector3Writer size("size", Vector3(1, 6, 1));
    box.Fields(size);
    Vector3Writer center("center", Vector3(0, 3, 0));
    cc.Fields(center);
    EXPECT_FALSE(Occupied(Vector3(0, 2, 0), "Default"));
    EXPECT_FALSE(Occupied(Vector3(10, 3.5f, 0), "Default"));
    Step(1);
    EXPECT_TRUE(Occupied(Vector3(0, 2, 0), "Default"));
    EXPECT_TRUE(Occupied(Vector3(10, 3.5f, 0), "Default"));
}

}  // namespace
}  // namespace physicstest
