/*
 * Fields hands each setting to a visitor under the name the JSON files use, so a single listing
 * serves reading a template, copying an object and writing it out. Waypoint does the same for a
 * nested record, which Sample holds both in a list and on its own. Awake notes what it found in
 * two members that Fields leaves out, so a test can tell whether values and references arrived
 * before Awake ran.
 */
#pragma once
// Sample: a component with one field of every kind the field visitor knows, for template
// loading, copying and writing tests.
#include <string>
#include <vector>

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace assettest {

// JSON carries the number, not the name: "mood": 2 loads as Angry. The values skip 1, so a
// position in the list would not do in place of the value.
enum class Mood { Calm = 0, Angry = 2 };

struct Waypoint {
    engine::Vector3 point{0, 0, 0};
    float wait = 0;
    engine::Ref<engine::GameObject> marker;
    void Fields(engine::FieldVisitor& v) {
        v.Field("point", point);
        v.Field("wait", wait, {"pause at the point", "seconds"});
        v.Field("marker", marker);
    }
};

class Sample final : public engine::ComponentOf<Sample> {
public:
    static constexpr std::string_view kTypeName = "Sample";
    bool flag = false;
    int count = 1;
    float speed = 2.5f;
    std::string label = "none";
    engine::Vector2 size{1, 1};
    engine::Vector3 offset{0, 0, 0};
    engine::Color color{1, 1, 1, 1};
    engine::Quaternion turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    std::vector<int> ids;
    std::vector<float> weights;
    std::vector<std::string> names;
    std::vector<engine::Vector3> points;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> pivot;
    engine::Ref<Sample> buddy;
    engine::Ref<engine::GameObject> prefab;  // usually an {"asset": ...}
    std::vector<engine::Ref<engine::GameObject>> group;
    std::vector<Waypoint> route;
    Waypoint home;
    // What Awake saw: the loaded values, references included, are in place by then.
    int countAtAwake = -1;
    // Stays false if Awake ran before the reference was set, or did not run.
    bool targetAtAwake = false;

    void Awake() override {
        countAtAwake = count;
        targetAtAwake = static_cast<bool>(target);
    }
    // The list has no conditions, so an original and its copy visit the same fields in the same
    // order.
    void Fields(engine::FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("speed", speed, {"top speed", "m/s"});
        v.Field("label", label);
        v.Field("size", size);
        v.Field("offset", offset);
        v.Field("color", color);
        v.Field("turn", turn);
        v.Field("mood", mood);
        v.Field("ids", ids);
        v.Field("weights", weights);
        v.Field("names", names);
        v.Field("points", points);
        v.Field("target", target);
        v.Field("pivot", pivot);
        v.Field("buddy", buddy);
        v.Field("prefab", prefab);
        v.Field("group", group);
        v.Field("route", route);
        v.Field("home", home);
    }
};

}  // namespace assettest
