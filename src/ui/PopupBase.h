#pragma once
// PopupBase: the root component of a window template: pops its "BackGround" open and closes the
// window through the event bus.
#include <optional>
#include <string_view>

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"

namespace racer {

class PopupBase final : public engine::ComponentOf<PopupBase> {
public:
    static constexpr std::string_view kTypeName = "PopupBase";

    /// Play the opening pop when the window manager opens the window.
    bool isPopUpEffect = true;
    /// The window's close control; its clicks call OnClose (set in the template).
    engine::Ref<engine::Button> closeButton;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    /// Scales "BackGround" from 0.5 to 1 over 0.2 s and makes the window active.
    void PopUpEffect();
    /// Asks the window manager to close this window (REMOVE_WINDOW with this scene object).
    void OnClose();

private:
    std::optional<engine::Subscription> closeClicks_;
};

}  // namespace racer
