#include "AnimatorSystem.h"

#include <algorithm>

#include "../engine/Scene.h"
#include "Animator.h"

namespace engine {

AnimatorSystem::AnimatorSystem(Scene& scene) {
    (void)scene;
}

void AnimatorSystem::Add(Animator& animator) {
    const Ref<Animator> ref(animator);
    if (std::find(animators_.begin(), animators_.end(), ref) == animators_.end())
        animators_.push_back(ref);
}

void AnimatorSystem::Remove(Animator& animator) {
    const Ref<Animator> ref(animator);
    std::erase(animators_, ref);
}

std::size_t AnimatorSystem::count() const {
    return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(),
                                                  [](const Ref<Animator>& a) { return bool(a); }));
}

void AnimatorSystem::Step(Scene& scene, float dt) {
    (void)scene;
    snapshot_.assign(animators_.begin(), animators_.end());
    for (const Ref<Animator>& ref : snapshot_) {
        Animator* animator = ref.get();
        if (animator != nullptr && animator->isActiveAndEnabled())
            animator->Advance(dt);
    }
    snapshot_.clear();
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

}  // namespace engine
