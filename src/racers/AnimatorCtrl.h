#pragma once
// AnimatorCtrl: takes over an animator's root motion so animations never move their model; it
// only records the root velocity of the last animated frame.
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace racer {

class AnimatorCtrl final : public engine::ComponentOf<AnimatorCtrl>,
                           public engine::RootMotionHandler {
public:
    static constexpr std::string_view kTypeName = "AnimatorCtrl";

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnAnimatorMove() override;

    /// Root displacement of the last animated frame divided by its duration, units per second.
    engine::Vector3 moveSpeed{0, 0, 0};

private:
    engine::Ref<engine::Animator> animator;
};

}  // namespace racer
