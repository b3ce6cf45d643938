/*
 * Rewrites a legend line on its text element at each update, so changed fields show at the next
 * one.
 */
#include "ControlsGUI.h"

#include "CompositeFormat.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace fire {

void ControlsGUI::Fields(engine::FieldVisitor& v) {
    v.Field("m_inputAction", m_inputAction, {"the action's name"});
    v.Field("m_displayText", m_displayText, {"the input that triggers it"});
}

void ControlsGUI::Start() {
    m_Text = gameObject().GetComponent<engine::Text>();
}

void ControlsGUI::Update() {
    engine::Text* text = m_Text.get();
    if (text == nullptr)
        return;
    // The joined string is itself the pattern, so a doubled brace in either field prints as one.
    text->setText(CompositeFormat(m_inputAction + ": " + m_displayText));
    text->setColor(engine::Color(1, 1, 1, 1));
}

}  // namespace fire
