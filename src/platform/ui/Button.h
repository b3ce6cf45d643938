#pragma once
// Button: a pressable element. Presses come from the pointer (UiEventSystem) or from code
// (Click); each reaches the OnClick() subscribers in subscription order. A button that is not
// interactable, disabled, inactive, or under a non-interactable CanvasGroup ignores them.
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "CanvasGroupChain.h"
#include "EventStream.h"
#include "Graphic.h"

namespace engine {

class Button final : public ComponentOf<Button> {
public:
    static constexpr std::string_view kTypeName = "Button";
    void Fields(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDisable() override;
    void Update() override;

    bool interactable = true;
    /// The graphic tinted by the button's state; the object's own Graphic when not set.
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Seconds (unscaled) the pressed tint shows after a press.
    float pressedTintDuration = 0.1f;

    /// The click stream: Subscribe(fn) returns the RAII Subscription.
    EventStream<>& OnClick() { return onClick_; }
    /// Interactable, enabled, active in the hierarchy, and no CanvasGroup above forbids it.
    bool IsInteractable() const;
    /// A press from code (tests, autoplay); returns whether the subscribers were called.
    bool Click();
    /// A pointer went down on the button: shows the pressed tint (the click comes on release).
    void OnPointerDown();

private:
    void ApplyTint();
    // ApplyTint and IsInteractable in line (Button.cpp): every button tints at every frame.
    inline void Tint();
    inline bool Interactable() const;
    EventStream<> onClick_;
    mutable CanvasGroupChain groups_;  // the groups above, asked at every tint (a cache)
    float pressedTimeLeft_ = 0;
};

}  // namespace engine
