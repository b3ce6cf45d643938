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
    if (std::find(animators_.begin(), animators_.end(), ref) == animators_.end()) {
        KeepStepOrder();
        animators_.push_back(ref);
    }
}

void AnimatorSystem::Remove(Animator& animator) {
    const Ref<Animator> ref(animator);
    if (std::find(animators_.begin(), animators_.end(), ref) != animators_.end()) {
        KeepStepOrder();
        std::erase(animators_, ref);
    }
}

std::size_t AnimatorSystem::count() const {
    return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(),
                                                  [](const Ref<Animator>& a) { return bool(a); }));
}

void AnimatorSystem::KeepStepOrder() {
    if (stepping_ && !snapshotTaken_) {
        snapshot_.assign(animators_.begin(), animators_.end());
        snapshotTaken_ = true;
    }
}

void AnimatorSystem::Step(Scene& scene, float dt) {
    (void)scene;
    // The step goes through the list as it was when the step began: an animator enabled during
    // it waits for the next step, one disabled is skipped. The list is copied only when an
    // animator is added or removed during the step.
    stepping_ = true;
    snapshotTaken_ = false;
    bool sawDestroyed = false;
    for (std::size_t i = 0; i < (snapshotTaken_ ? snapshot_ : animators_).size(); ++i) {
        const Ref<Animator> ref = (snapshotTaken_ ? snapshot_ : animators_)[i];
        Animator* animator = ref.get();
        if (animator == nullptr)
            sawDestroyed = true;
        else if (animator->isActiveAndEnabled())
            animator->Advance(dt);
    }
    stepping_ = false;
    snapshot_.clear();
    // Destroyed animators leave the list when a step finds them.
    if (sawDestroyed)
        std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

}  // namespace engine
