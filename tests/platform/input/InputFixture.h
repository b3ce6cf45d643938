#pragma once
// InputFixture: TestWorld with a ScriptedInput source whose frame 0 is the next Step.
#include <memory>

#include "TestWorld.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/Touch.h"

namespace inputtest {

class InputFixture : public TestWorld {
protected:
    engine::InputSystem& input() { return scene().System<engine::InputSystem>(); }
    /// Installs a fresh script; returns it for adding events (it stays owned by the system).
    engine::ScriptedInput& Script() {
        auto script = std::make_unique<engine::ScriptedInput>();
        engine::ScriptedInput& ref = *script;
        input().SetSource(std::move(script));
        return ref;
    }
};

}  // namespace inputtest
