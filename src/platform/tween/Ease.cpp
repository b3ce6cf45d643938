/*
 * Turns linear progress into eased progress, and setting names into eases. EvaluateEase clamps its
 * input and picks a curve; the curves are mostly written once in their "in" form, and Out and
 * InOut derive the other two forms by mirroring and halving. That works only while each "in" curve
 * gives 0 at 0 and 1 at 1, because the halves meet at 0.5 on that basis. Nothing here keeps state,
 * so calls can come in any order.
 */
#include "Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // the usual 10% overshoot
// InOut halves the curve's height, and with it the overshoot. The larger factor, about 2.595, dips
// to about -0.2 in InBackInOut, which halves to the same 10% that kBack gives.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticPeriod = 0.3f;  // of the whole duration
constexpr float kElasticPeriodInOut = 0.45f;

// Four parabolas with the same curvature, each meeting the next at height 1. The first ends at t =
// 1 / 2.75, where 7.5625 * t * t is 1. The second is centred on 1.5 / 2.75 with its low point at
// 0.75; at its edges it adds 7.5625 * (0.5 / 2.75)^2 = 0.25 and is back at 1. The offsets and
// added heights belong together: changing one alone makes the curve jump.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Plays the curve at half size, then the same half turned around the point (0.5, 0.5). With
// InQuad, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
float InOut(float t, float (*in)(float)) {
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float InQuad(float t) {
    return t * t;
}
float InCubic(float t) {
    return t * t * t;
}
float InQuart(float t) {
    return t * t * t * t;
}
float InQuint(float t) {
    return t * t * t * t * t;
}
// The power alone would give 2^-10, about 0.001, at 0, so the start is set to exactly 0.
float InExpo(float t) {
    return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
}
// The max keeps rounding from handing sqrt a negative number, which would yield NaN.
float InCirc(float t) {
    return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}
float InBack(float t) {
    return t * t * ((kBack + 1) * t - kBack);
}
float InBackInOut(float t) {
    return t * t * ((kBackInOut + 1) * t - kBackInOut);
}
// A sine wave whose size grows as 2^(10u) towards the end. The ends are returned exactly, since
// the formula leaves about -0.0005 at 0.
float InElastic(float t) {
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0.0f : 1.0f;
    // A quarter period of shift puts the sine at -1 when u is 0, so the curve arrives at 1.
    const float s = kElasticPeriod / 4;
    const float u = t - 1;
    return -std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / kElasticPeriod);
}
float InElasticInOut(float t) {
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0.0f : 1.0f;
    const float s = kElasticPeriodInOut / 4;
    const float u = t - 1;
    return -std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / kElasticPeriodInOut);
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}

float Out(float t, float (*in)(float)) {
    return 1 - in(1 - t);
}

}  // namespace

float EvaluateEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return InSine(t);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return InQuad(t);
        case Ease::OutQuad:
            return Out(t, InQuad);
        case Ease::InOutQuad:
            return InOut(t, InQuad);
        case Ease::InCubic:
            return InCubic(t);
        case Ease::OutCubic:
            return Out(t, InCubic);
        case Ease::InOutCubic:
            return InOut(t, InCubic);
        case Ease::InQuart:
            return InQuart(t);
        case Ease::OutQuart:
            return Out(t, InQuart);
        case Ease::InOutQuart:
            return InOut(t, InQuart);
        case Ease::InQuint:
            return InQuint(t);
        case Ease::OutQuint:
            return Out(t, InQuint);
        case Ease::InOutQuint:
            return InOut(t, InQuint);
        case Ease::InExpo:
            return InExpo(t);
        case Ease::OutExpo:
            return t >= 1 ? 1.0f : Out(t, InExpo);
        case Ease::InOutExpo:
            return InOut(t, InExpo);
        case Ease::InCirc:
            return InCirc(t);
        case Ease::OutCirc:
            return Out(t, InCirc);
        case Ease::InOutCirc:
            return InOut(t, InCirc);
        case Ease::InBack:
            return InBack(t);
        case Ease::OutBack:
            return Out(t, InBack);
        case Ease::InOutBack:
            return InOut(t, InBackInOut);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return Out(t, InElastic);
        case Ease::InOutElastic:
            return InOut(t, InElasticInOut);
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(t, InBounce);
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it plays
    // as Linear.
    return t;
}

// The match is exact, including case, and `out` keeps its old value when no name fits. A new ease
// needs a row here and a larger array size, as well as a case in EvaluateEase.
bool ParseEase(std::string_view name, Ease& out) {
    static constexpr std::array<std::pair<std::string_view, Ease>, 31> kNames{{
        {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
        {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
        {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
        {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
        {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
        {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
        {"OutQuint", Ease::OutQuint},       {"InOutQuint", Ease::InOutQuint},
        {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
        {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
        {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
        {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
        {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
        {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
        {"InOutBounce", Ease::InOutBounce},
    }};
    for (const auto& [n, e] : kNames) {
        if (n == name) {
            out = e;
            return true;
        }
    }
    return false;
}

}  // namespace engine
