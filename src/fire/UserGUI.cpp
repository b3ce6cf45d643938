/*
 * Writes a rotation's forward vector and a label to a text element. Start takes the rotation from
 * the object's wind zone, if it has one; with m_updateText set, Update replaces it by the object's
 * own rotation, and in either case it rewrites the text every frame.
 */
#include "UserGUI.h"

#include "CompositeFormat.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/terrain/WindZone.h"
#include "platform/ui/Text.h"

namespace fire {

void UserGUI::Fields(engine::FieldVisitor& v) {
    v.Field("m_gameObject", m_gameObject, {"the object whose direction is shown"});
    v.Field("m_display", m_display, {"label written after the direction"});
    v.Field("m_updateText", m_updateText, {"follow the object's rotation every frame"});
}

void UserGUI::Start() {
    m_Text = gameObject().GetComponent<engine::Text>();
    if (engine::GameObject* object = m_gameObject.get()) {
        if (const engine::WindZone* wind = object->GetComponent<engine::WindZone>())
            m_rotation = wind->rotation();
    }
}

void UserGUI::Update() {
    if (m_updateText) {
        if (engine::GameObject* object = m_gameObject.get())
            m_rotation = object->transform().rotation();
    }
    // Without a wind zone or following, the initial identity rotation gives (0, 0, 1).
    const engine::Vector3 direction = glm::normalize(m_rotation * engine::Vector3(0, 0, 1));
    engine::Text* text = m_Text.get();
    if (text == nullptr)
        return;
    const std::string arguments[] = {VectorText(direction)};
    // The label is joined on before formatting, so it passes through CompositeFormat as well.
    text->setText(CompositeFormat(std::string(m_displayText) + m_display, arguments));
    text->setColor(engine::Color(1, 1, 1, 1));
}

}  // namespace fire
