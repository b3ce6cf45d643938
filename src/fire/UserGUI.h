#pragma once
// UserGUI: shows a direction, such as the wind's, on a text element: the forward vector of a
// rotation, then a label, e.g. "(1.0, 0.0, 0.0) Wind".
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {
class Text;
}

namespace fire {

class UserGUI final : public engine::ComponentOf<UserGUI> {
public:
    static constexpr std::string_view kTypeName = "UserGUI";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Takes the element's text and, when the object carries a wind zone, its rotation.
    void Start() override;
    /// Writes the direction and the label in white (following the object if asked to).
    void Update() override;

    engine::Ref<engine::GameObject> m_gameObject;
    std::string m_display = "Text";
    bool m_updateText = false;
    /// The direction's place in the text.
    static constexpr std::string_view m_displayText = "{0} ";

private:
    engine::Quaternion m_rotation{1, 0, 0, 0};
    engine::Ref<engine::Text> m_Text;
};

}  // namespace fire
