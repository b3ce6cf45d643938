#pragma once
// Hook: a component whose lifecycle calls run whatever the test sets, for scenarios that need
// code inside a pass (destroying, adding, starting routines) rather than a journal.
#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace enginetest {

class Hook : public engine::ComponentOf<Hook> {
public:
    static constexpr std::string_view kTypeName = "Hook";
    std::function<void(Hook&)> onAwake, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;
    std::function<bool(std::string_view, const engine::MessageValue&)> onMessage;

    void Awake() override { Run(onAwake); }
    void Start() override { Run(onStart); }
    void Update() override { Run(onUpdate); }
    void LateUpdate() override { Run(onLateUpdate); }
    void OnDisable() override { Run(onDisable); }
    void OnDestroy() override { Run(onDestroy); }
    bool ReceiveMessage(std::string_view message, const engine::MessageValue& value) override {
        return onMessage ? onMessage(message, value) : false;
    }

private:
    void Run(const std::function<void(Hook&)>& f) {
        if (f)
            f(*this);
    }
};

}  // namespace enginetest
