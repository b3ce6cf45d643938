/*
 * Turns key presses into clicks on the buttons the player sees. AfterStep polls the input and
 * hands each press to PressRole or ToggleSettings. Both find their buttons afresh by name through
 * Pressable, so no pointer is kept from one frame to the next. Only when neither a settings window
 * nor the settings button serves does Escape send an event itself.
 */
#include "KeyShortcuts.h"

#include <string>

#include "core/Cfg.h"
#include "core/EventManager.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TransformExtensions.h"

namespace racer {

namespace {

/// The named button under `root` when a player could press it: shown, not faded out and
/// interactable.
engine::Button* Pressable(engine::GameObject& root, std::string_view name) {
    engine::Transform* t = TransformExtensions::GetChildByName(root.transform(), name);
    if (t == nullptr)
        return nullptr;
    engine::GameObject& object = t->gameObject();
    auto* button = object.GetComponent<engine::Button>();
    if (button == nullptr || !object.activeInHierarchy() || !button->IsInteractable() ||
        engine::CanvasGroup::EffectiveAlpha(object) <= 0) {
        return nullptr;
    }
    return button;
}

}  // namespace

void KeyShortcuts::AfterStep() {
    // Keys count from 1 and buttons from 0, so key "2" clicks "role_1".
    for (int index = 0; index < 3; ++index) {
        if (engine::Input::GetKeyDown(std::to_string(index + 1)))
            PressRole(index);
    }
    if (engine::Input::GetKeyDown("escape"))
        ToggleSettings();
}

bool KeyShortcuts::PressRole(int index) {
    Game* game = Game::Instance();
    if (game == nullptr || !game->main_ui)
        return false;
    engine::Button* role = Pressable(*game->main_ui, "role_" + std::to_string(index));
    return role != nullptr && role->Click();
}

bool KeyShortcuts::ToggleSettings() {
    engine::Scene& scene = engine::Application::Current().scene();
    // The window on top is the canvas's last open settings window.
    if (engine::GameObject* canvas = scene.Find("Canvas")) {
        engine::Transform& t = canvas->transform();
        // Children are walked from the last to the first, so the first match is the topmost
        // window. With no children the body never runs.
        for (int i = t.childCount(); i-- > 0;) {
            engine::GameObject& child = t.GetChild(i).gameObject();
            if (child.name() != Cfg::windows::setup || !child.activeInHierarchy())
                continue;
            engine::Button* close = Pressable(child, "CloseButton");
            // Returns even when the close button cannot be pressed, so Escape never opens a second
            // window over an open one.
            return close != nullptr && close->Click();
        }
    }
    Game* game = Game::Instance();
    if (game != nullptr && game->main_ui) {
        if (engine::Button* settings = Pressable(*game->main_ui, "setupBtn"))
            return settings->Click();
    }
    // During a race the settings entry is hidden; the key opens the window all the same.
    if (EventManager* bus = EventManager::Instance()) {
        bus->Emit(CTEventType::SHOW_WINDOW, EventArgs{std::string(Cfg::windows::setup)});
        // True means the event was sent, not that a window has appeared.
        return true;
    }
    return false;
}

}  // namespace racer
