#pragma once
// ControlsGUI: one line of the fire demo's controls legend on a text element, such as
// "Move: WASD".
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Text;
}

namespace fire {

class ControlsGUI final : public engine::ComponentOf<ControlsGUI> {
public:
    static constexpr std::string_view kTypeName = "ControlsGUI";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Takes the element's text.
    void Start() override;
    /// Writes "<action>: <input>" (composite formatting, no arguments) in white.
    void Update() override;

    std::string m_inputAction = "Action";
    std::string m_displayText = "Key";

private:
    engine::Ref<engine::Text> m_Text;
};

}  // namespace fire
