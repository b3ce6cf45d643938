#pragma once
// ParticleSystemManager: steps every active, enabled ParticleSystem of the scene once per
// frame in FramePhase::Particles, in the order they were enabled; a system whose steps wait
// (see ParticleSystem::Simulate) only has the step counted.
#include <vector>

#include "../engine/Ref.h"
#include "../engine/SceneSystem.h"

namespace engine {

class ParticleSystem;

class ParticleSystemManager final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Particles;
    explicit ParticleSystemManager(Scene& scene);

    void Step(Scene& scene, float dt) override;
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    std::size_t count() const;
    /// Particles alive over every system (statistics and benchmarks).
    std::size_t totalParticles() const;

private:
    /// Before the list changes during a step: the step goes on over the list as it began.
    void KeepWalk();
    std::vector<Ref<ParticleSystem>> systems_;
    // The list a step walks: systems_ itself until a callback adds or removes a system, then a
    // copy of it as it was (reused).
    const std::vector<Ref<ParticleSystem>>* walk_ = nullptr;
    std::vector<Ref<ParticleSystem>> snapshot_;
};

}  // namespace engine
