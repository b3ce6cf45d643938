#include "TweenEngine.h"

#include <algorithm>

#include "../engine/Application.h"
#include "../engine/Scene.h"
#include "TweenCore.h"

namespace engine {

TweenEngine::TweenEngine(Scene& scene) {
    (void)scene;
}

TweenEngine::~TweenEngine() {
    // Silent: callbacks may reach into a scene that is being torn down.
    for (const auto& core : tweens_)
        core->Kill(false);
}

Tween TweenEngine::Add(std::shared_ptr<detail::TweenCore> core) {
    Tween handle(core);
    tweens_.push_back(std::move(core));
    return handle;
}

void TweenEngine::Step(Scene& scene, float dt) {
    const float unscaled = scene.application().unscaledDeltaTime;
    // Tweens made by callbacks during this pass start in the next step. While it steps, the
    // list only grows at its end (killed tweens stay until the sweep below), so its first
    // `count` entries are the tweens to advance, each kept alive by its entry.
    const std::size_t count = tweens_.size();
    stepping_ = true;
    for (std::size_t i = 0; i < count; ++i) {
        detail::TweenCore& core = *tweens_[i];
        if (core.done() || core.nested())
            continue;
        core.Advance(core.ignoreTimeScale ? unscaled : dt);
    }
    stepping_ = false;
    Sweep();
}

// A tween leaves the list once done or nested, which only happens where leftTopLevel counts:
// while the count stands still since the last sweep, there is nothing to sweep.
void TweenEngine::Sweep() {
    const std::uint64_t left = detail::TweenCore::leftTopLevel();
    if (left == sweptAt_)
        return;
    std::erase_if(tweens_, [](const auto& core) { return core->done() || core->nested(); });
    sweptAt_ = left;
}

int TweenEngine::KillTarget(const Object& target, bool complete) {
    int killed = 0;
    // Kill callbacks may add tweens: walk a copy.
    const auto all = tweens_;
    for (const auto& core : all) {
        if (!core->done() && !core->nested() && core->hasTarget &&
            core->target.rawIndex() == target.handleIndex() &&
            core->target.rawGeneration() == target.handleGeneration()) {
            core->Kill(complete);
            ++killed;
        }
    }
    if (!stepping_)
        Sweep();
    return killed;
}

void TweenEngine::KillAll(bool complete) {
    const auto all = tweens_;
    for (const auto& core : all) {
        if (!core->nested())
            core->Kill(complete);
    }
    if (!stepping_)
        Sweep();
}

std::size_t TweenEngine::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(),
                      [](const auto& core) { return core->IsActive() && !core->nested(); }));
}

}  // namespace engine
