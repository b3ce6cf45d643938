#include "FollowCamera.h"

#include <cmath>
#include <cstring>

#include "../assets/FieldVisitor.h"
#include "../engine/Application.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Time.h"
#include "Camera.h"
#include "CameraRegistry.h"

namespace engine {

namespace {

/// Share of the remaining way covered in dt when `damping` seconds cover 99% of it.
float DampShare(float damping, float dt) {
    if (damping <= 0 || dt <= 0)
        return damping <= 0 ? 1.0f : 0.0f;
    return 1.0f - std::exp(std::log(0.01f) * dt / damping);
}

}  // namespace

void FollowCamera::Fields(FieldVisitor& v) {
    v.Field("Follow", Follow, {"the transform followed"});
    v.Field("LookAt", LookAt, {"the transform looked at"});
    v.Field("followOffset", followOffset,
            {"camera position from the follow target", "world units"});
    v.Field("damping", damping, {"time to cover 99% of the way, per axis", "seconds"});
}

void FollowCamera::WorkOutShares(float dt) {
    for (int axis = 0; axis < 3; ++axis)
        shares_[axis] = DampShare(damping[axis], dt);
    sharesKnown_ = true;
    sharesDt_ = dt;
    sharesDamping_ = damping;
}

// Look and MainCamera are in line in LateUpdate, their only caller: asked at every frame.
inline void FollowCamera::Look(Transform& rig, const Vector3& looked, const Vector3& toTarget) {
    if (rig.parent() != nullptr) {
        rig.LookAt(looked);
        return;
    }
    // A root rig stands at `position` (as written or as read), so Transform::LookAt would look
    // along `toTarget` itself, whose length passed its test already: the same rotation, set the
    // same way, from the kept one when the direction has the same bits.
    if (!lookKnown_ || std::memcmp(&lookDirection_, &toTarget, sizeof toTarget) != 0) {
        lookRotation_ = LookRotation(toTarget, Vector3(0, 1, 0));
        lookDirection_ = toTarget;
        lookKnown_ = true;
    }
    rigRotation_.Set(rig, lookRotation_);
}

inline Camera* FollowCamera::MainCamera() {
    if (!Application::HasCurrent())
        return nullptr;
    const Scene& scene = Application::Current().scene();
    // The list is as it was, so the first camera listed is still the first: if it still
    // qualifies, it is the one Camera::main() finds.
    if (mainListedFirst_ && mainScene_ == &scene && mainRevision_ == CameraRegistry::revision()) {
        if (Camera* camera = main_.get();
            camera != nullptr && CameraRegistry::Answers(*camera, kMainCameraTag))
            return camera;
    }
    return FindMainCamera(scene);
}

Camera* FollowCamera::FindMainCamera(const Scene& scene) {
    const CameraRegistry* registry = scene.FindSystem<CameraRegistry>();
    bool listedFirst = false;
    Camera* camera = registry ? registry->FirstTagged(kMainCameraTag, &listedFirst) : nullptr;
    main_ = camera;
    mainScene_ = &scene;
    mainRevision_ = CameraRegistry::revision();
    mainListedFirst_ = camera != nullptr && listedFirst;
    return camera;
}

void FollowCamera::LateUpdate() {
    Transform* follow = Follow.get();
    Transform* lookAt = LookAt.get();
    if (!(Follow == lastFollow_)) {
        snap_ = true;
        lastFollow_ = Follow;
    }
    if (!follow && !lookAt)
        return;
    Transform& rig = transform();
    Vector3 position = rig.position();
    if (follow) {
        const Vector3 target = follow->position() + followOffset;
        if (snap_) {
            position = target;
        } else {
            const Vector3& shares = Shares(Time::deltaTime());
            for (int axis = 0; axis < 3; ++axis)
                position[axis] += (target[axis] - position[axis]) * shares[axis];
        }
        snap_ = false;
        rig.setPosition(position);
    }
    if (lookAt) {
        const Vector3 looked = lookAt->position();
        const Vector3 toTarget = looked - position;
        if (glm::length(toTarget) > 1e-6f)
            Look(rig, looked, toTarget);
    }
    // The rig drives the main camera (unless the rig is the main camera itself).
    Camera* camera = MainCamera();
    if (!camera || &camera->gameObject() == &gameObject())
        return;
    Transform& view = camera->transform();
    view.setPosition(rig.position());
    if (view.parent() == nullptr)
        viewRotation_.Set(view, rig.rotation());
    else
        view.setRotation(rig.rotation());
}

}  // namespace engine
