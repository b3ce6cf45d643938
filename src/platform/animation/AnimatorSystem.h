#pragma once
// AnimatorSystem: advances every active, enabled Animator of the scene once per frame, in the
// order they were enabled.
#include <vector>

#include "../engine/Ref.h"
#include "../engine/SceneSystem.h"

namespace engine {

class Animator;

class AnimatorSystem final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Animation;
    explicit AnimatorSystem(Scene& scene);

    void Step(Scene& scene, float dt) override;
    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t count() const;

private:
    /// Before the list changes during a step: the step goes on through a copy of it.
    void KeepStepOrder();

    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> snapshot_;  // the list as the step began, once it changed
    bool stepping_ = false;
    bool snapshotTaken_ = false;
};

}  // namespace engine
