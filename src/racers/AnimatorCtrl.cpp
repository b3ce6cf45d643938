/*
 * Turns the animator's root displacement into a velocity that other code can read, without
 * applying it to any transform.
 */
#include "racers/AnimatorCtrl.h"

#include "platform/animation/Animator.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace racer {

void AnimatorCtrl::Fields(engine::FieldVisitor& v) {
    v.Field("moveSpeed", moveSpeed,
            {"root velocity of the last animated frame", "units per second"});
}

void AnimatorCtrl::Awake() {
    animator = gameObject().GetComponentInChildren<engine::Animator>();
}

void AnimatorCtrl::OnAnimatorMove() {
    const float dt = engine::Time::deltaTime();
    engine::Animator* a = animator.get();
    // A frame of zero length would divide by zero, so moveSpeed keeps its last value then.
    if (dt > 0 && a != nullptr)
        moveSpeed = a->deltaPosition() / dt;
}

}  // namespace racer
