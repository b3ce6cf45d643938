#include "ParticleSystem.h"

#include <algorithm>

#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "ParticleStepFrame.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;

}  // namespace

void ParticleSystem::SimulateNow(float dt, const StepFrame* frame) {
    if (!playing_ || paused_ || dt <= 0) {
        if (playing_ && !paused_)
            CheckStopped();
        return;
    }
    StepOnce(dt, callbacksOn_, frame);
}

void ParticleSystem::StepOnce(float dt, bool callbacks, const StepFrame* given) {
    StepFrame frame;
    frame.local = main_.simulationSpace == ParticleSystemSimulationSpace::Local;
    if (given != nullptr) {
        frame = *given;
    } else if (frame.local) {
        if (collision_.enabled || trigger_.enabled)
            frame.toWorld = transform().localToWorldMatrix();
        frame.toSim = transform().worldToLocalMatrix();
    }
    frame.gravitySim = frame.ToSimDir(Vector3(0, -kGravity * main_.gravityModifier, 0));
    collisionEvents_.clear();

    // Collisions and triggers read where the particles are: their motion cannot wait.
    const bool motionWaits = !collision_.enabled && !trigger_.enabled;
    if (!motionWaits)
        CatchUpMotion();

    // Age first: a particle whose time is up is gone before it moves again.
    for (Particle& p : particles_)
        p.remainingLifetime -= dt;
    Retire();
    if (!motionWaits)
        AdvanceAll(dt, frame);
    else if (!motion_.Keep(particles_, dt, frame.gravitySim, colorOverLifetime_, sizeOverLifetime_))
        motion_.Apply(particles_);
    Emission(dt, frame);

    if (trigger_.enabled)
        UpdateTriggers(frame);
    if (callbacks) {
        const Ref<ParticleSystem> self(this);
        DeliverCollisions();
        if (!self || (!replaying_ && !isActiveAndEnabled()))
            return;
        if (trigger_.enabled)
            DeliverTrigger();
        if (!self || (!replaying_ && !isActiveAndEnabled()))
            return;
    }
    // Trigger Kill actions and particles killed by hits or written back dead.
    if (trigger_.enabled) {
        const ParticleSystemOverlapAction actions[4] = {trigger_.inside, trigger_.outside,
                                                        trigger_.enter, trigger_.exit};
        for (int type = 0; type < 4; ++type) {
            if (actions[type] != ParticleSystemOverlapAction::Kill)
                continue;
            for (std::uint32_t index : triggerIndices_[type]) {
                if (index < particles_.size())
                    particles_[index].remainingLifetime = 0;
            }
        }
    }
    if (!motionWaits)
        Retire();  // without hits and triggers, nothing dies during a step
    for (auto& list : triggerIndices_)
        list.clear();
    if (callbacks)
        CheckStopped();
}

void ParticleSystem::Advance(Particle& p, float dt, const StepFrame& frame) {
    const Vector3 from = p.position;
    ParticleMotionLog::Move(p, dt, frame.gravitySim);
    if (collision_.enabled)
        Collide(p, frame.ToWorldPoint(from), frame.ToWorldPoint(p.position), frame);
    ParticleMotionLog::Tint(p, colorOverLifetime_, sizeOverLifetime_);
}

void ParticleSystem::AdvanceAll(float dt, const StepFrame& frame) {
    if (!collision_.enabled || particles_.empty()) {
        for (Particle& p : particles_)
            Advance(p, dt, frame);
        return;
    }
    // Each particle's path of this step, in world space; then one query for the colliders near
    // any of them, and a line cast only for paths that come near one (see PathsNear).
    paths_.resize(particles_.size());
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        paths_[i].start = frame.ToWorldPoint(p.position);
        ParticleMotionLog::Move(p, dt, frame.gravitySim);
        paths_[i].end = frame.ToWorldPoint(p.position);
    }
    const bool near = FindCollidersNearPaths();
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        if (!near || (!colliderBounds_.empty() && PathNearCollider(paths_[i])))
            Collide(p, paths_[i].start, paths_[i].end, frame);
        ParticleMotionLog::Tint(p, colorOverLifetime_, sizeOverLifetime_);
    }
}

void ParticleSystem::CatchUpMotion() const {
    if (!motion_.empty()) {
        auto* self = const_cast<ParticleSystem*>(this);
        self->motion_.Apply(self->particles_);
    }
}

void ParticleSystem::ClearParticles() {
    particles_.clear();
    motion_.Clear();
}

void ParticleSystem::Retire() {
    // In place, in order, with each particle's owed motion; most steps retire none.
    const auto dead = [](const Particle& p) { return p.remainingLifetime <= 0; };
    const auto first = std::find_if(particles_.begin(), particles_.end(), dead);
    if (first == particles_.end())
        return;
    std::size_t kept = static_cast<std::size_t>(first - particles_.begin());
    for (std::size_t i = kept + 1; i < particles_.size(); ++i) {
        if (dead(particles_[i]))
            continue;
        particles_[kept] = particles_[i];
        motion_.Shift(i, kept);
        ++kept;
    }
    particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(kept), particles_.end());
    motion_.Truncate(kept);
}

void ParticleSystem::CheckStopped() {
    if (!playing_ || emitting_ || !particles_.empty())
        return;
    playing_ = false;
    if (stopHandled_)
        return;
    stopHandled_ = true;
    switch (main_.stopAction) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            gameObject().SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            gameObject().scene().Destroy(gameObject());
            break;
        case ParticleSystemStopAction::Callback: {
            const Ref<ParticleSystem> self(this);
            receivers_.clear();
            for (const auto& c : gameObject().components())
                receivers_.emplace_back(c.get());
            for (std::size_t r = 0; r < receivers_.size(); ++r) {
                Component* c = receivers_[r].get();
                if (c == nullptr || !c->isActiveAndEnabled())
                    continue;
                c->OnParticleSystemStopped();
                if (!self)
                    return;
            }
            break;
        }
    }
}

}  // namespace engine
