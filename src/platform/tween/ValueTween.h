#pragma once
// ValueTween (internal): a tween of one value, read and written through an accessor, from the
// value at its start to an end value. The accessor is a getter and a setter (Tweens::To), or
// one property of a component (PropertyAccess), whose accessors a step calls directly.
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "TweenCore.h"
#include "TweenEngine.h"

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

/// A value read and written through a getter and a setter; either may be empty.
template <class T>
class FunctionAccess {
public:
    using Value = T;
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    FunctionAccess(Getter getter, Setter setter)
        : get_(std::move(getter)), set_(std::move(setter)) {}

    bool CanRead() const { return static_cast<bool>(get_); }
    bool CanWrite() const { return static_cast<bool>(set_); }
    T Read() const { return get_(); }
    void Write(const T& value) const { set_(value); }
    void Release() {
        get_ = nullptr;
        set_ = nullptr;
    }

private:
    Getter get_;
    Setter set_;
};

/// One property of a component: P names the component (P::Owner), the value type (P::Value)
/// and its accessors (static P::Get and P::Set). The tween reads and writes only while both
/// the owner and its target are alive (the target is the owner unless SetTarget tied the tween
/// to another object).
template <class P>
class PropertyAccess {
public:
    using Owner = typename P::Owner;
    using Value = typename P::Value;
    explicit PropertyAccess(Owner& owner) : owner_(owner) {}

    /// The owner, if it and the tween's target are alive; else nullptr. One handle lookup when
    /// the owner is the target, as it is unless SetTarget tied the tween elsewhere.
    Owner* LiveFor(const TweenCore& tween) const {
        Owner* owner = owner_.get();
        if (owner == nullptr)
            return nullptr;
        if (tween.hasTarget && !(tween.target == owner_) && !tween.TargetsAlive())
            return nullptr;
        return owner;
    }
    static Value Read(const Owner& owner) { return P::Get(owner); }
    static void Write(Owner& owner, const Value& value) { P::Set(owner, value); }
    void Release() { owner_.reset(); }

private:
    Ref<Owner> owner_;
};

template <class Access>
concept OwnerAccess = requires {
    typename Access::Owner;
};

template <class T, class Access = FunctionAccess<T>>
class ValueTween final : public TweenCore {
public:
    ValueTween(Access access, T end, float duration)
        : TweenCore(duration), access_(std::move(access)), end_(end) {}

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
        if (started())
            return;
        if constexpr (OwnerAccess<Access>) {
            auto* owner = access_.LiveFor(*this);
            if (owner == nullptr)
                return;
            T current = Access::Read(*owner);
            Access::Write(*owner, end_);
            end_ = current;
        } else {
            if (!access_.CanRead() || !access_.CanWrite() || !TargetsAlive())
                return;
            T current = access_.Read();
            access_.Write(end_);
            end_ = current;
        }
    }

private:
    void Capture() override {
        if constexpr (OwnerAccess<Access>) {
            if (auto* owner = access_.LiveFor(*this))
                start_ = Access::Read(*owner);
        } else if (access_.CanRead() && TargetsAlive()) {
            start_ = access_.Read();
        }
    }
    void Render(float, float f, bool) override {
        if constexpr (OwnerAccess<Access>) {
            if (auto* owner = access_.LiveFor(*this))
                Access::Write(*owner, Interpolate(start_, end_, f));
        } else if (access_.CanWrite() && TargetsAlive()) {
            access_.Write(Interpolate(start_, end_, f));
        }
    }
    void Release() override {
        TweenCore::Release();
        access_.Release();
    }

    Access access_;
    T start_{};
    T end_;
};

/// A tween of property P of `owner`, tied to it (it stops when `owner` is destroyed), added to
/// the current scene's tweens.
template <class P>
Tween MakePropertyTween(typename P::Owner& owner, const typename P::Value& end, float duration) {
    using Access = PropertyAccess<P>;
    auto core =
        std::make_shared<ValueTween<typename P::Value, Access>>(Access(owner), end, duration);
    core->target = Ref<Object>(static_cast<Object*>(&owner));
    core->hasTarget = true;
    return TweenEngine::Current().Add(std::move(core));
}

}  // namespace engine::detail
