/*
 * Turns presses into a timed tint and click notifications. Update counts the pressed time down and
 * repaints the tint at each frame, while OnPointerDown and Click restart that time once the button
 * is found to be interactable. Click also emits the click stream; OnPointerDown only shows the
 * press.
 */
#include "Button.h"

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "../engine/Time.h"
#include "CanvasGroup.h"

namespace engine {

void Button::Fields(FieldVisitor& visitor) {
    Component::Fields(visitor);
    visitor.Field("interactable", interactable, {"the button reacts to presses and clicks"});
    visitor.Field("targetGraphic", targetGraphic, {"graphic tinted by the button's state"});
    visitor.Field("normalColor", normalColor, {"tint while interactable"});
    visitor.Field("pressedColor", pressedColor, {"tint right after a press"});
    visitor.Field("disabledColor", disabledColor, {"tint while not interactable"});
    visitor.Field("pressedTintDuration", pressedTintDuration,
                  {"how long the pressed tint shows", "s"});
}

void Button::Awake() {
    // A graphic that is already set wins over the object's own. If neither exists the reference
    // stays empty and Tint does nothing.
    if (!targetGraphic)
        targetGraphic = gameObject().GetComponent<Graphic>();
    ApplyTint();
}

void Button::OnDisable() {
    // A switched-off button keeps its normal look, as interface engines do; only
    // `interactable` greys it out.
    pressedTimeLeft_ = 0;
    if (Graphic* graphic = targetGraphic.get())
        graphic->setTint(normalColor);
}

bool Button::Interactable() const {
    // The button's own flags come first, so the groups above are not asked when one of them
    // already says no.
    return interactable && enabled() && gameObject().activeInHierarchy() &&
           groups_.Interactable(gameObject());
}

void Button::Tint() {
    Graphic* graphic = targetGraphic.get();
    if (graphic == nullptr)
        return;
    // Being non-interactable beats a running press: clear `interactable` 0.05 s into a 0.1 s press
    // and the next tint is disabledColor.
    graphic->setTint(!Interactable()        ? disabledColor
                     : pressedTimeLeft_ > 0 ? pressedColor
                                            : normalColor);
}

void Button::Update() {
    // The time may end a little below zero (0.01 - 0.016 = -0.006); Tint treats that like zero.
    if (pressedTimeLeft_ > 0)
        pressedTimeLeft_ -= Time::unscaledDeltaTime();
    Tint();
}

void Button::ApplyTint() {
    Tint();
}

bool Button::IsInteractable() const {
    return Interactable();
}

void Button::OnPointerDown() {
    if (!IsInteractable())
        return;
    pressedTimeLeft_ = pressedTintDuration;
    ApplyTint();
}

bool Button::Click() {
    if (!IsInteractable())
        return false;
    pressedTimeLeft_ = pressedTintDuration;
    ApplyTint();
    // A subscriber may destroy this button: nothing of it is touched after Emit.
    onClick_.Emit();
    return true;
}

}  // namespace engine
