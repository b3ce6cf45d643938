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
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> snapshot_;  // reused: advancing may enable or disable animators
};

}  // namespace engine
