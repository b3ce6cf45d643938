#pragma once
// Ease: the shape of a tween's progress over its duration.
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The ease a tween gets unless SetEase says otherwise (sequences default to Linear).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for t in [0, 1] (t is clamped): 0 at 0 and 1 at 1 for every ease; Back and
/// Elastic overshoot in between.
float EvaluateEase(Ease ease, float t);

/// "OutQuad" -> Ease::OutQuad (for settings); false when the name is unknown.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace engine
