/*
 * Holds the particle systems in the order they were added and steps them while callbacks may edit
 * that list. Add and Remove call KeepWalk before each edit, so a running Step keeps its indices.
 * Destroyed systems leave null entries until a Step finds them.
 */
#include "ParticleSystemManager.h"

#include <algorithm>

#include "../engine/Scene.h"
#include "ParticleSystem.h"

namespace engine {

ParticleSystemManager::ParticleSystemManager(Scene& scene) {
    (void)scene;
}

void ParticleSystemManager::KeepWalk() {
    // False outside a step, and after the step's first edit, so a second edit cannot overwrite the
    // snapshot.
    if (walk_ == &systems_) {
        snapshot_.assign(systems_.begin(), systems_.end());
        walk_ = &snapshot_;
    }
}

void ParticleSystemManager::Add(ParticleSystem& system) {
    const Ref<ParticleSystem> ref(system);
    if (std::find(systems_.begin(), systems_.end(), ref) == systems_.end()) {
        KeepWalk();
        systems_.push_back(ref);
    }
}

void ParticleSystemManager::Remove(ParticleSystem& system) {
    const Ref<ParticleSystem> ref(system);
    const auto at = std::find(systems_.begin(), systems_.end(), ref);
    if (at != systems_.end()) {
        KeepWalk();
        systems_.erase(at);
    }
}

std::size_t ParticleSystemManager::count() const {
    return static_cast<std::size_t>(
        std::count_if(systems_.begin(), systems_.end(), [](const auto& s) { return bool(s); }));
}

std::size_t ParticleSystemManager::totalParticles() const {
    std::size_t n = 0;
    for (const auto& ref : systems_) {
        if (const ParticleSystem* s = ref.get())
            n += static_cast<std::size_t>(s->particleCount());
    }
    return n;
}

void ParticleSystemManager::Step(Scene& scene, float dt) {
    (void)scene;
    // Callbacks may add or remove systems: the walk covers the systems found at its start (a
    // copy of them once the list changes, so their count stays).
    walk_ = &systems_;
    const std::size_t count = systems_.size();
    bool gone = false;  // a system destroyed without being switched off first
    for (std::size_t i = 0; i < count; ++i) {
        // Looked up through walk_ each time, as a callback may have redirected it: if A of A, B, C
        // removes itself, index 1 still gives B.
        ParticleSystem* system = (*walk_)[i].get();
        gone = gone || system == nullptr;
        if (system != nullptr && system->isActiveAndEnabled() && !system->KeepWaiting(dt))
            system->Simulate(dt);
    }
    walk_ = nullptr;
    snapshot_.clear();
    // Erased only after the walk, since erasing shifts later indices.
    if (gone)
        std::erase_if(systems_, [](const auto& s) { return !s; });
}

}  // namespace engine
