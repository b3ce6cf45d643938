#include "ParticleSystemManager.h"

#include <algorithm>

#include "../engine/Scene.h"
#include "ParticleSystem.h"

namespace engine {

ParticleSystemManager::ParticleSystemManager(Scene& scene) {
    (void)scene;
}

void ParticleSystemManager::Add(ParticleSystem& system) {
    const Ref<ParticleSystem> ref(system);
    if (std::find(systems_.begin(), systems_.end(), ref) == systems_.end())
        systems_.push_back(ref);
}

void ParticleSystemManager::Remove(ParticleSystem& system) {
    std::erase(systems_, Ref<ParticleSystem>(system));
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
    snapshot_.assign(systems_.begin(), systems_.end());
    bool gone = false;  // a system destroyed without being switched off first
    for (const Ref<ParticleSystem>& ref : snapshot_) {
        ParticleSystem* system = ref.get();
        gone = gone || system == nullptr;
        if (system != nullptr && system->isActiveAndEnabled() && !system->KeepWaiting(dt))
            system->Simulate(dt);
    }
    snapshot_.clear();
    if (gone)
        std::erase_if(systems_, [](const auto& s) { return !s; });
}

}  // namespace engine
