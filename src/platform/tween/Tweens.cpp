/*
 * Builds tweens over transform properties and over getter and setter pairs, and hands each one to
 * the current scene's TweenEngine, which keeps and steps it. Each small struct pairs a read with a
 * write, and MakePropertyTween makes a ValueTween that calls them directly and has the transform
 * as its target. The To functions go through MakeFree and Make instead and set no target. The
 * start value is read when a tween first runs, not when it is made here, so callables passed in
 * must stay usable until the tween ends.
 */
#include "Tweens.h"

#include <memory>

#include "../engine/Transform.h"
#include "SequenceCore.h"
#include "TweenEngine.h"
#include "ValueTween.h"

namespace engine::Tweens {

namespace {

// Sets no target, so KillTarget passes this tween over unless one is set later. A negative
// duration becomes 0 in TweenCore, and such a tween shows its end value on its first step.
template <class T>
Tween Make(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
    auto core = std::make_shared<detail::ValueTween<T>>(
        detail::FunctionAccess<T>(std::move(getter), std::move(setter)), end, duration);
    return TweenEngine::Current().Add(std::move(core));
}

// Adapts a pair that may be empty to what Make takes. The wrappers themselves are never empty, so
// CanRead and CanWrite hold for them and the check for an empty callable must sit inside each
// call.
template <class T>
Tween MakeFree(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    std::function<void(const T&)> set = [setter = std::move(setter)](const T& v) {
        if (setter)
            setter(v);
    };
    // Without a getter the start is T{}, so a float runs from 0 to its end.
    std::function<T()> get = [getter = std::move(getter)]() { return getter ? getter() : T{}; };
    return Make<T>(std::move(get), std::move(set), end, duration);
}

// The placements a transform tween reads and writes (see detail::PropertyAccess).
struct WorldPosition {
    using Owner = Transform;
    using Value = Vector3;
    static Value Get(const Transform& t) { return t.position(); }
    static void Set(Transform& t, const Value& v) { t.setPosition(v); }
};
struct LocalPosition {
    using Owner = Transform;
    using Value = Vector3;
    static Value Get(const Transform& t) { return t.localPosition(); }
    static void Set(Transform& t, const Value& v) { t.setLocalPosition(v); }
};
struct LocalScale {
    using Owner = Transform;
    using Value = Vector3;
    static Value Get(const Transform& t) { return t.localScale(); }
    static void Set(Transform& t, const Value& v) { t.setLocalScale(v); }
};
// Interpolates the angles as three plain numbers and builds a rotation only on writing: from 0 to
// 720 degrees, half way writes 360, so full turns are kept.
struct WorldEuler {
    using Owner = Transform;
    using Value = Vector3;
    static Value Get(const Transform& t) { return t.eulerAngles(); }
    static void Set(Transform& t, const Value& v) { t.setRotation(EulerDegrees(v)); }
};
struct WorldRotation {
    using Owner = Transform;
    using Value = Quaternion;
    static Value Get(const Transform& t) { return t.rotation(); }
    static void Set(Transform& t, const Value& q) { t.setRotation(q); }
};
struct LocalEuler {
    using Owner = Transform;
    using Value = Vector3;
    static Value Get(const Transform& t) { return t.localEulerAngles(); }
    static void Set(Transform& t, const Value& v) { t.setLocalRotation(EulerDegrees(v)); }
};
struct LocalRotation {
    using Owner = Transform;
    using Value = Quaternion;
    static Value Get(const Transform& t) { return t.localRotation(); }
    static void Set(Transform& t, const Value& q) { t.setLocalRotation(q); }
};

}  // namespace

Tween Move(Transform& target, const Vector3& worldPosition, float duration) {
    return detail::MakePropertyTween<WorldPosition>(target, worldPosition, duration);
}

Tween LocalMove(Transform& target, const Vector3& localPosition, float duration) {
    return detail::MakePropertyTween<LocalPosition>(target, localPosition, duration);
}

Tween Scale(Transform& target, const Vector3& scale, float duration) {
    return detail::MakePropertyTween<LocalScale>(target, scale, duration);
}

// The start is still read per axis: from (1, 2, 3) to 2, half way is (1.5, 2, 2.5).
Tween Scale(Transform& target, float uniformScale, float duration) {
    return Scale(target, Vector3(uniformScale), duration);
}

Tween Rotate(Transform& target, const Vector3& eulerDegrees, float duration, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360)
        return detail::MakePropertyTween<WorldEuler>(target, eulerDegrees, duration);
    // As a quaternion the end loses its full turns: from 0, an end of 370 degrees turns by 10.
    return detail::MakePropertyTween<WorldRotation>(target, EulerDegrees(eulerDegrees), duration);
}

Tween LocalRotate(Transform& target, const Vector3& eulerDegrees, float duration, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360)
        return detail::MakePropertyTween<LocalEuler>(target, eulerDegrees, duration);
    return detail::MakePropertyTween<LocalRotation>(target, EulerDegrees(eulerDegrees), duration);
}

// The slerp takes its angle from the dot product of both ends, which is right only for unit
// quaternions, hence the normalize.
Tween RotateQuaternion(Transform& target, const Quaternion& rotation, float duration) {
    return detail::MakePropertyTween<WorldRotation>(target, glm::normalize(rotation), duration);
}

Tween ToFloat(std::function<float()> getter, std::function<void(float)> setter, float end,
              float duration) {
    return MakeFree<float>(std::move(getter), std::move(setter), end, duration);
}

// Halves round away from zero: from 0 to 10, eased progress 0.25 gives 2.5 and writes 3.
Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration) {
    return MakeFree<int>(std::move(getter), std::move(setter), end, duration);
}

Tween ToVector3(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                const Vector3& end, float duration) {
    return MakeFree<Vector3>(std::move(getter), std::move(setter), end, duration);
}

Tween ToColor(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
              const engine::Color& end, float duration) {
    return MakeFree<engine::Color>(std::move(getter), std::move(setter), end, duration);
}

// The return type is qualified because in this namespace the plain name is this function.
engine::Sequence Sequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    return engine::Sequence(TweenEngine::Current().Add(core).core());
}

// Tweens nested in a sequence are neither killed nor counted here; a sequence is, if it is itself
// tied to the target.
int Kill(const Object& target, bool complete) {
    return TweenEngine::Current().KillTarget(target, complete);
}

}  // namespace engine::Tweens
