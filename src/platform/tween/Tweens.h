#pragma once
// Tweens: factories of the tweens the game uses, on the current Application's TweenEngine.
// Each tween holds its target's Ref and stops silently once the target is destroyed.
#include <concepts>
#include <functional>
#include <type_traits>

#include "../engine/Math.h"
#include "Sequence.h"
#include "Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class Transform;

enum class RotateMode {
    Fast,           // shortest way to the target rotation (never more than 180 degrees)
    FastBeyond360,  // each Euler angle moves the plain difference, full turns included
};

namespace Tweens {

Tween Move(Transform& target, const Vector3& worldPosition, float duration);
Tween LocalMove(Transform& target, const Vector3& localPosition, float duration);
/// Local scale.
Tween Scale(Transform& target, const Vector3& scale, float duration);
Tween Scale(Transform& target, float uniformScale, float duration);
/// World rotation to Euler angles (degrees).
Tween Rotate(Transform& target, const Vector3& eulerDegrees, float duration,
             RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& target, const Vector3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
/// World rotation, spherical interpolation the shortest way.
Tween RotateQuaternion(Transform& target, const Quaternion& rotation, float duration);

/// Alpha of a canvas group, or of the colour of an image or a text.
Tween Fade(CanvasGroup& target, float alpha, float duration);
Tween Fade(Graphic& target, float alpha, float duration);
Tween FillAmount(Image& target, float fillAmount, float duration);
Tween Color(Graphic& target, const engine::Color& color, float duration);

/// Any value through a getter and a setter. Int values are rounded to the nearest integer.
Tween ToFloat(std::function<float()> getter, std::function<void(float)> setter, float end,
              float duration);
Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration);
Tween ToVector3(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                const Vector3& end, float duration);
/// Also serves Vector4 (the same type as Color).
Tween ToColor(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
              const engine::Color& end, float duration);

/// To(getter, setter, endValue, duration): the value type is the end value's (float, int,
/// Vector3, Color).
template <class Getter, class Setter, class T>
Tween To(Getter&& getter, Setter&& setter, T end, float duration) {
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return ToFloat(std::forward<Getter>(getter), std::forward<Setter>(setter),
                       static_cast<float>(end), duration);
    } else if constexpr (std::is_integral_v<T>) {
        return ToInt(std::forward<Getter>(getter), std::forward<Setter>(setter),
                     static_cast<int>(end), duration);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return ToVector3(std::forward<Getter>(getter), std::forward<Setter>(setter), end, duration);
    } else {
        static_assert(std::is_same_v<T, engine::Color>, "Tweens::To: float, int, Vector3 or Color");
        return ToColor(std::forward<Getter>(getter), std::forward<Setter>(setter), end, duration);
    }
}

/// An empty sequence to fill with Append / AppendInterval / AppendCallback / Join.
engine::Sequence Sequence();

/// Kills every tween tied to `target` (SetTarget or a factory's target). Returns how many.
int Kill(const Object& target, bool complete = false);

}  // namespace Tweens
}  // namespace engine
