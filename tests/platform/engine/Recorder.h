#pragma once
// Recorder: a component that writes each lifecycle call it receives to a shared journal, so
// tests can check the order of calls across objects.
#include <string>
#include <vector>

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class Recorder : public engine::ComponentOf<Recorder> {
public:
    static constexpr std::string_view kTypeName = "Recorder";
    /// Every Recorder writes here; tests clear it.
    static Journal& journal() {
        static Journal j;
        return j;
    }
    std::string label = "r";

    void Fields(engine::FieldVisitor& v) override { v.Field("label", label); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }

private:
    void Note(const char* call) { journal().push_back(label + "." + call); }
};

}  // namespace enginetest
