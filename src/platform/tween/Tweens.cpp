#include "Tweens.h"

#include <memory>

#include "../engine/Transform.h"
#include "SequenceCore.h"
#include "TweenEngine.h"
#include "ValueTween.h"

namespace engine::Tweens {

namespace {

template <class T>
Tween Make(Ref<Object> target, std::function<T()> getter, std::function<void(const T&)> setter,
           T end, float duration) {
    auto core = std::make_shared<detail::ValueTween<T>>(std::move(getter), std::move(setter), end,
                                                        duration);
    if (target.rawGeneration() != 0) {
        core->target = target;
        core->hasTarget = true;
    }
    return TweenEngine::Current().Add(std::move(core));
}

template <class T>
Tween MakeFree(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    std::function<void(const T&)> set = [setter = std::move(setter)](const T& v) {
        if (setter)
            setter(v);
    };
    std::function<T()> get = [getter = std::move(getter)]() { return getter ? getter() : T{}; };
    return Make<T>(Ref<Object>(), std::move(get), std::move(set), end, duration);
}

// Transform accessors read through the Ref: the tween checks it is alive before each call.
Tween TransformTween(Transform& target, Vector3 (Transform::*get)() const,
                     void (Transform::*set)(const Vector3&), const Vector3& end, float duration) {
    Ref<Transform> ref(target);
    return Make<Vector3>(
        Ref<Object>(ref), [ref, get] { return ((*ref).*get)(); },
        [ref, set](const Vector3& v) { ((*ref).*set)(v); }, end, duration);
}

Vector3 LocalPositionOf(const Transform& t) {
    return t.localPosition();
}
Vector3 LocalScaleOf(const Transform& t) {
    return t.localScale();
}

}  // namespace

Tween Move(Transform& target, const Vector3& worldPosition, float duration) {
    return TransformTween(target, &Transform::position, &Transform::setPosition, worldPosition,
                          duration);
}

Tween LocalMove(Transform& target, const Vector3& localPosition, float duration) {
    Ref<Transform> ref(target);
    return Make<Vector3>(
        Ref<Object>(ref), [ref] { return LocalPositionOf(*ref); },
        [ref](const Vector3& v) { ref->setLocalPosition(v); }, localPosition, duration);
}

Tween Scale(Transform& target, const Vector3& scale, float duration) {
    Ref<Transform> ref(target);
    return Make<Vector3>(
        Ref<Object>(ref), [ref] { return LocalScaleOf(*ref); },
        [ref](const Vector3& v) { ref->setLocalScale(v); }, scale, duration);
}

Tween Scale(Transform& target, float uniformScale, float duration) {
    return Scale(target, Vector3(uniformScale), duration);
}

Tween Rotate(Transform& target, const Vector3& eulerDegrees, float duration, RotateMode mode) {
    Ref<Transform> ref(target);
    if (mode == RotateMode::FastBeyond360) {
        return Make<Vector3>(
            Ref<Object>(ref), [ref] { return ref->eulerAngles(); },
            [ref](const Vector3& v) { ref->setRotation(EulerDegrees(v)); }, eulerDegrees, duration);
    }
    return Make<Quaternion>(
        Ref<Object>(ref), [ref] { return ref->rotation(); },
        [ref](const Quaternion& q) { ref->setRotation(q); }, EulerDegrees(eulerDegrees), duration);
}

Tween LocalRotate(Transform& target, const Vector3& eulerDegrees, float duration, RotateMode mode) {
    Ref<Transform> ref(target);
    if (mode == RotateMode::FastBeyond360) {
        return Make<Vector3>(
            Ref<Object>(ref), [ref] { return ref->localEulerAngles(); },
            [ref](const Vector3& v) { ref->setLocalRotation(EulerDegrees(v)); }, eulerDegrees,
            duration);
    }
    return Make<Quaternion>(
        Ref<Object>(ref), [ref] { return ref->localRotation(); },
        [ref](const Quaternion& q) { ref->setLocalRotation(q); }, EulerDegrees(eulerDegrees),
        duration);
}

Tween RotateQuaternion(Transform& target, const Quaternion& rotation, float duration) {
    Ref<Transform> ref(target);
    return Make<Quaternion>(
        Ref<Object>(ref), [ref] { return ref->rotation(); },
        [ref](const Quaternion& q) { ref->setRotation(q); }, glm::normalize(rotation), duration);
}

Tween ToFloat(std::function<float()> getter, std::function<void(float)> setter, float end,
              float duration) {
    return MakeFree<float>(std::move(getter), std::move(setter), end, duration);
}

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

engine::Sequence Sequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    return engine::Sequence(TweenEngine::Current().Add(core).core());
}

int Kill(const Object& target, bool complete) {
    return TweenEngine::Current().KillTarget(target, complete);
}

}  // namespace engine::Tweens
