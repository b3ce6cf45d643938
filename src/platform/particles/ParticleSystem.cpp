#include "ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "../assets/FieldVisitor.h"
#include "../engine/Application.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "ParticleStepFrame.h"
#include "ParticleSystemManager.h"

namespace engine {

namespace {

constexpr float kPrewarmStep = 1.0f / 30.0f;
// Reserved up front (no allocations per step), but never more than this for careless settings.
constexpr int kReserveCap = 4096;

}  // namespace

void ParticleSystem::Fields(FieldVisitor& v) {
    CatchUp();
    v.Field("main", main_);
    v.Field("emission", emission_);
    v.Field("shape", shape_);
    v.Field("colorOverLifetime", colorOverLifetime_);
    v.Field("sizeOverLifetime", sizeOverLifetime_);
    v.Field("collision", collision_);
    v.Field("trigger", trigger_);
}

// --- Lifecycle ----------------------------------------------------------------------------

void ParticleSystem::Awake() {
    Reserve();
}

void ParticleSystem::Reserve() {
    // What the settings can keep alive at once (rate x longest life, plus every burst of a
    // cycle), within maxParticles: hundreds of small flames must not each hold the maximum.
    const float life = std::max(
        {main_.startLifetime, main_.startLifetimeRange.x, main_.startLifetimeRange.y, 0.0f});
    double estimate = std::ceil(std::max(0.0f, emission_.rateOverTime) * life) + 1;
    for (const ParticleBurst& b : emission_.bursts)
        estimate += static_cast<double>(std::max(0, b.count)) * std::max(1, b.cycles);
    const double cap = std::clamp(main_.maxParticles, 0, kReserveCap);
    particles_.reserve(static_cast<std::size_t>(std::min(estimate, cap)));
    motion_.Reserve(particles_.capacity());
}

void ParticleSystem::OnEnable() {
    CatchUp();
    gameObject().scene().System<ParticleSystemManager>().Add(*this);
    if (main_.playOnAwake)
        PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (auto* manager = gameObject().scene().FindSystem<ParticleSystemManager>())
        manager->Remove(*this);
    // Steps still waiting run first when someone looks again (its random stream and cycle go
    // on from where they leave them); a system that is destroyed meanwhile never runs them.
    // Steps that cannot emit only age, move and retire particles and may end the play: the
    // switch-off resets all of that, so they are dropped.
    if (!waiting_.empty()) {
        if (playing_ && !paused_ && emitting_) {
            disableOwed_ = true;
            return;
        }
        DropWaiting();
    }
    ApplyDisable();
}

void ParticleSystem::ApplyDisable() {
    // An inactive system shows nothing and starts afresh when enabled again.
    ClearParticles();
    playing_ = paused_ = emitting_ = false;
    stopHandled_ = true;
}

void ParticleSystem::OnDestroy() {
    DropWaiting();
    disableOwed_ = false;
}

// --- Control ------------------------------------------------------------------------------

std::vector<ParticleSystem*> ParticleSystem::SelfAndChildren(bool withChildren) {
    if (!withChildren)
        return {this};
    std::vector<ParticleSystem*> all = gameObject().GetComponentsInChildren<ParticleSystem>(true);
    return all;
}

void ParticleSystem::Seed() {
    if (seeded_)
        return;
    const std::uint64_t seed = main_.randomSeed != 0 ? static_cast<std::uint64_t>(main_.randomSeed)
                                                     : Application::Current().random().NextU64();
    random_ = RandomStream(seed);
    seeded_ = true;
}

void ParticleSystem::Restart() {
    cycleTime_ = 0;
    delayLeft_ = std::max(0.0f, main_.startDelay);
    rateCarry_ = 0;
    burstCyclesDone_.assign(emission_.bursts.size(), 0);
    emitting_ = true;
    playing_ = true;
    paused_ = false;
    stopHandled_ = false;
}

void ParticleSystem::PlaySelf() {
    CatchUp();
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && emitting_)
        return;
    Seed();
    Reserve();
    Restart();
    if (main_.looping && main_.prewarm && main_.duration > 0) {
        callbacksOn_ = false;
        const float startDelay = delayLeft_;
        delayLeft_ = 0;
        for (float t = 0; t < main_.duration; t += kPrewarmStep)
            StepOnce(kPrewarmStep, false);
        delayLeft_ = startDelay;
        callbacksOn_ = true;
    }
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        if (ps->isActiveAndEnabled())
            ps->PlaySelf();
    }
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    CatchUp();
    emitting_ = false;
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
        ClearParticles();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren))
        ps->StopSelf(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->CatchUp();
        if (ps->playing_)
            ps->paused_ = true;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->CatchUp();
        ps->ClearParticles();
    }
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || !isActiveAndEnabled())
        return;
    CatchUp();
    Seed();
    if (!playing_) {
        // Particles made by hand live out without the system playing (no stop action).
        playing_ = true;
        emitting_ = false;
        stopHandled_ = true;
    }
    // Born without age: nothing but a world-space birth reads the transform.
    StepFrame frame;
    frame.local = main_.simulationSpace == ParticleSystemSimulationSpace::Local;
    frame.emitter = &transform();
    for (int i = 0; i < count; ++i)
        EmitOne(0, frame);
}

// --- Space --------------------------------------------------------------------------------

Matrix4 ParticleSystem::simulationToWorld() const {
    return main_.simulationSpace == ParticleSystemSimulationSpace::Local
               ? transform().localToWorldMatrix()
               : Matrix4(1.0f);
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (main_.simulationSpace == ParticleSystemSimulationSpace::World)
        return particle.position;
    return Vector3(transform().localToWorldMatrix() * Vector4(particle.position, 1));
}

}  // namespace engine
