#pragma once
// ValueTween (internal): a tween of one value read through a getter and written through a
// setter, from the value at its start to an end value.
#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

#include "../engine/Math.h"
#include "TweenCore.h"

namespace engine::detail {

template <class T>
T Interpolate(const T& a, const T& b, float f) {
    return a + (b - a) * f;  // unclamped: Back and Elastic overshoot
}
template <>
inline int Interpolate<int>(const int& a, const int& b, float f) {
    return static_cast<int>(std::lround(static_cast<double>(a) + (static_cast<double>(b) - a) * f));
}
template <>
inline Quaternion Interpolate<Quaternion>(const Quaternion& a, const Quaternion& b, float f) {
    return glm::normalize(glm::slerp(a, b, f));  // glm takes the shorter arc
}

template <class T>
class ValueTween final : public TweenCore {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    ValueTween(Getter getter, Setter setter, T end, float duration)
        : TweenCore(duration), get_(std::move(getter)), set_(std::move(setter)), end_(end) {}

    bool RestartToward(float end) override {
        if constexpr (std::is_same_v<T, float>) {
            end_ = end;
            Restart();
            return true;
        } else {
            (void)end;
            return false;
        }
    }

    void MakeFrom() override {
        if (started() || !get_ || !set_ || !TargetsAlive())
            return;
        T current = get_();
        set_(end_);
        end_ = current;
    }

private:
    void Capture() override {
        if (get_ && TargetsAlive())
            start_ = get_();
    }
    void Render(float, float f, bool) override {
        if (set_ && TargetsAlive())
            set_(Interpolate(start_, end_, f));
    }
    void Release() override {
        TweenCore::Release();
        get_ = nullptr;
        set_ = nullptr;
    }

    Getter get_;
    Setter set_;
    T start_{};
    T end_;
};

}  // namespace engine::detail
