#pragma once
// Slider: a value within [minValue, maxValue] shown by a fill rectangle and a handle. A press
// or drag on the slider sets the value from the pointer position when it is interactable.
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Ref.h"
#include "EventStream.h"
#include "RectTransform.h"

namespace engine {

class Slider final : public ComponentOf<Slider> {
public:
    static constexpr std::string_view kTypeName = "Slider";
    void Fields(FieldVisitor& visitor) override;
    void Awake() override;

    /// Always within the range (settings outside it are clamped); rounded when wholeNumbers.
    float value() const;
    /// Clamps (and rounds), updates the visuals, and tells onValueChanged when it changed.
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    /// Changing the range re-clamps the value.
    void setMinValue(float v);
    void setMaxValue(float v);
    /// (value - min) / (max - min), 0 for an empty range.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    bool wholeNumbers = false;
    bool interactable = true;
    /// Stretched from the left of its parent to the value (its anchorMax.x = normalizedValue).
    Ref<RectTransform> fillRect;
    /// Moved along its parent to the value (both anchors' x = normalizedValue).
    Ref<RectTransform> handleRect;

    EventStream<float>& onValueChanged() { return onValueChanged_; }
    /// Interactable, enabled, active, and no CanvasGroup above forbids it.
    bool IsInteractable() const;
    /// Sets the value from a point in screen pixels over the slider's rectangle.
    void SetFromScreenPoint(Vector2 screenPoint);

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    /// Stores the constrained value; tells subscribers when it differs from `before`.
    void Apply(float v, bool notify, float before);
    void UpdateVisuals();

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
    EventStream<float> onValueChanged_;
};

}  // namespace engine
