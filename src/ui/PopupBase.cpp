/*
 * Runs one window's opening pop and its close button. A click on the button destroys nothing here:
 * OnClose puts this scene object into a REMOVE_WINDOW event, and UIManager finds the window by it
 * and destroys it.
 */
#include "ui/PopupBase.h"

#include "core/EventManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tweens.h"

namespace racer {

void PopupBase::Fields(engine::FieldVisitor& v) {
    v.Field("isPopUpEffect", isPopUpEffect, {"pop the BackGround open when the window opens"});
    v.Field("closeButton", closeButton, {"the close control: its clicks close the window"});
}

void PopupBase::Awake() {
    if (closeButton)
        closeClicks_ = closeButton->OnClick().Subscribe([this] { OnClose(); });
}

void PopupBase::OnDestroy() {
    closeClicks_.reset();
}

void PopupBase::PopUpEffect() {
    engine::Transform* background = transform().Find("BackGround");
    if (background == nullptr) {
        engine::Log::Error("PopupBase: window \"" + gameObject().name() +
                           "\" has no child \"BackGround\"");
    } else {
        // Set before the tween is made, so the growth starts from half size.
        background->setLocalScale(engine::Vector3(0.5f));
        engine::Tweens::Scale(*background, engine::Vector3(1), 0.2f);
    }
    // Reached in both branches, so a template without the child still opens, only without the pop.
    gameObject().SetActive(true);
}

void PopupBase::OnClose() {
    if (EventManager* bus = EventManager::Instance()) {
        bus->Emit(CTEventType::REMOVE_WINDOW, EventArgs{ObjectArg(gameObject())});
    }
}

}  // namespace racer
