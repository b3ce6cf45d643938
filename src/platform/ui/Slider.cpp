/*
 * Holds a number within a range and shows it through the anchors of a fill and a handle rectangle.
 * The setters and pointer input all end in Apply, which constrains, stores, updates the rectangles
 * and then notifies. value_ can be unconstrained after Fields or a direct write to wholeNumbers,
 * so reads go through value(), which constrains again.
 */
#include "Slider.h"

#include <algorithm>
#include <cmath>

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "CanvasGroup.h"
#include "UiLayout.h"

namespace engine {

void Slider::Fields(FieldVisitor& visitor) {
    Component::Fields(visitor);
    visitor.Field("minValue", minValue_, {"lowest value"});
    visitor.Field("maxValue", maxValue_, {"highest value"});
    visitor.Field("wholeNumbers", wholeNumbers, {"the value is rounded to whole numbers"});
    visitor.Field("value", value_, {"current value, kept within the range"});
    visitor.Field("interactable", interactable, {"presses and drags move the value"});
    visitor.Field("fillRect", fillRect, {"rectangle stretched to the value"});
    visitor.Field("handleRect", handleRect, {"rectangle moved to the value"});
}

void Slider::Awake() {
    UpdateVisuals();
}

float Slider::Constrain(float v) const {
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    // std::clamp would pass a NaN through, as its comparisons fail.
    if (std::isnan(v))
        return lo;
    if (wholeNumbers) {
        // Whole and in range: rounding after clamping could step past a fractional bound.
        const float wholeLo = std::ceil(lo);
        const float wholeHi = std::floor(hi);
        // A range of 0.5 to 2.7 allows 1 to 2, so 2.6 rounds to 3 and ends at 2. A range of 0.2 to
        // 0.8 holds no whole number and falls back to the plain clamp.
        if (wholeLo <= wholeHi)
            return std::clamp(std::round(v), wholeLo, wholeHi);
    }
    return std::clamp(v, lo, hi);
}

float Slider::value() const {
    return Constrain(value_);
}

void Slider::Set(float v, bool notify) {
    Apply(v, notify, value());
}

void Slider::Apply(float v, bool notify, float before) {
    value_ = Constrain(v);
    UpdateVisuals();
    if (notify && value_ != before)
        onValueChanged_.Emit(value_);
}

void Slider::setValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::setMinValue(float v) {
    // Read before the bound changes, because value() uses the current range; read afterwards, a
    // value pushed by the new bound would look unchanged and subscribers would hear nothing.
    const float before = value();
    minValue_ = v;
    Apply(value_, true, before);
}

void Slider::setMaxValue(float v) {
    const float before = value();
    maxValue_ = v;
    Apply(value_, true, before);
}

float Slider::normalizedValue() const {
    const float span = maxValue_ - minValue_;
    if (span == 0)
        return 0;
    // Holds for a reversed range too: from 10 down to 0, a value of 4 gives -6 / -10 = 0.6.
    return (value() - minValue_) / span;
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t))
        t = 0;
    t = std::clamp(t, 0.0f, 1.0f);
    setValue(minValue_ + (maxValue_ - minValue_) * t);
}

bool Slider::IsInteractable() const {
    return interactable && enabled() && gameObject().activeInHierarchy() &&
           CanvasGroup::EffectiveInteractable(gameObject());
}

void Slider::SetFromScreenPoint(Vector2 screenPoint) {
    if (!IsInteractable())
        return;
    const Rect area = UiLayout::ScreenRect(gameObject());
    if (area.width <= 0)
        return;
    // Only x counts, and points beyond either side end at 0 or 1.
    setNormalizedValue((screenPoint.x - area.x) / area.width);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->setAnchorMin({0, fill->anchorMin().y});
        fill->setAnchorMax({t, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->setAnchorMin({t, handle->anchorMin().y});
        handle->setAnchorMax({t, handle->anchorMax().y});
    }
}

}  // namespace engine
