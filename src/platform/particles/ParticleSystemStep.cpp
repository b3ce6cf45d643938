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

void ParticleSystem::SimulateNow(float dt, StepFrame* frame) {
    if (!playing_ || paused_ || dt <= 0) {
        if (playing_ && !paused_)
            CheckStopped();
        return;
    }
    StepOnce(dt, callbacksOn_, frame);
}

void ParticleSystem::SetUpGravity(StepFrame& frame) const {
    const Vector3 gravity(0, -kGravity * main_.gravityModifier, 0);
    if (frame.local && !collision_.enabled && !trigger_.enabled) {
        // Its gravity waits, turned into its space only when read (see StepFrame).
        frame.gravityWorld = gravity;
        frame.gravityTurnedLater = true;
    } else {
        frame.setGravity(frame.ToSimDir(gravity));
    }
    frame.gravitySet = true;
}

void ParticleSystem::StepOnce(float dt, bool callbacks, StepFrame* given) {
    // A waiting step brings the transform's placement it was kept with (see Simulate).
    StepFrame now;
    StepFrame& frame = given != nullptr ? *given : now;
    // Collisions and triggers read where the particles are: their motion cannot wait.
    const bool motionWaits = !collision_.enabled && !trigger_.enabled;
    if (given == nullptr) {
        frame.local = main_.simulationSpace == ParticleSystemSimulationSpace::Local;
        if (frame.local) {
            frame.toWorld = transform().localToWorldMatrix();
            if (!motionWaits)
                frame.toSim = transform().worldToLocalMatrix();
        } else {
            frame.emitter = &transform();
        }
    }
    if (!frame.gravitySet)
        SetUpGravity(frame);
    collisionEvents_.clear();
    endBox_.count = 0;
    if (!motionWaits && !motion_.empty())
        motion_.Apply(particles_);

    // Age first: a particle whose time is up is gone before it moves again. Every particle
    // left is tinted again in this step (at once, owed or through the motion log), so a tint
    // owed from the last step is nobody's now. Most steps retire none: the ageing tells.
    bool expired = false;
    for (Particle& p : particles_) {
        p.remainingLifetime -= dt;
        expired |= p.remainingLifetime <= 0;
    }
    owedTint_.count = 0;
    if (expired)
        Retire();
    mayHaveDied_ = false;
    if (!motionWaits)
        AdvanceAll(dt, frame);
    else if (!motionUnseen_ && !KeepMotion(dt, frame))
        motion_.Apply(particles_);
    Emission(dt, frame);

    if (trigger_.enabled)
        UpdateTriggers(frame);
    // Most steps of a system that tests triggers have nothing to tell its components.
    if (callbacks && (!collisionEvents_.empty() || (trigger_.enabled && TriggerCallbackDue()))) {
        const Ref<ParticleSystem> self(this);
        DeliverCollisions();
        if (!self || (!replaying_ && !isActiveAndEnabled()))
            return;
        if (trigger_.enabled)
            DeliverTrigger();
        if (!self || (!replaying_ && !isActiveAndEnabled()))
            return;
    } else if (callbacks && !replaying_ && !isActiveAndEnabled()) {
        return;  // nothing to deliver, nothing called out: as a delivery would find it
    }
    // Trigger Kill actions and particles killed by hits or written back dead.
    if (trigger_.enabled) {
        const ParticleSystemOverlapAction actions[4] = {trigger_.inside, trigger_.outside,
                                                        trigger_.enter, trigger_.exit};
        for (int type = 0; type < 4; ++type) {
            if (actions[type] != ParticleSystemOverlapAction::Kill)
                continue;
            for (std::uint32_t index : triggerIndices_[type]) {
                if (index < particles_.size()) {
                    particles_[index].remainingLifetime = 0;
                    mayHaveDied_ = true;
                }
            }
        }
    }
    if (mayHaveDied_)
        Retire();  // without hits, kills and write-backs, nothing dies after the ageing
    for (auto& list : triggerIndices_)
        list.clear();
    if (callbacks)
        CheckStopped();
}

bool ParticleSystem::KeepMotion(float dt, const StepFrame& frame) {
    if (frame.gravityTurnedLater) {
        return motion_.KeepTurned(particles_, dt, frame.toWorld, frame.gravityWorld,
                                  colorOverLifetime_, sizeOverLifetime_);
    }
    return motion_.Keep(particles_, dt, frame.gravity(), colorOverLifetime_, sizeOverLifetime_);
}

void ParticleSystem::Advance(Particle& p, float dt, const StepFrame& frame) {
    const Vector3 from = p.position;
    ParticleMotionLog::Move(p, dt, frame.gravity());
    if (collision_.enabled)
        Collide(p, frame.ToWorldPoint(from), frame.ToWorldPoint(p.position), frame);
    ParticleMotionLog::Tint(p, colorOverLifetime_, sizeOverLifetime_);
}

void ParticleSystem::AdvanceAll(float dt, const StepFrame& frame) {
    // Their colour and size for this step are owed (see owedTint_).
    owedTint_ = OwedTint{particles_.size(), colorOverLifetime_, sizeOverLifetime_};
    // A copy: the particles written below cannot be where it is kept, so its product with
    // dt is worked out once for all of them.
    const Vector3 gravity = frame.gravity();
    if (!collision_.enabled || particles_.empty()) {
        for (Particle& p : particles_)
            ParticleMotionLog::Move(p, dt, gravity);
        return;
    }
    // Each particle's path of this step, in world space, and the box around all of them; then
    // one query for the colliders near any of them, and a line cast only for paths that come
    // near one (see PathNearCollider).
    paths_.resize(particles_.size());
    Vector3 lo(0), hi(0);
    // One loop for each space, so that a world-space system's (the usual colliding one) asks
    // nothing about its space per particle. The first path starts the box, so the loop over
    // the others widens it without asking which one it is at.
    const auto layPaths = [&](const auto& toWorld) {
        const auto lay = [&](std::size_t i) -> const Path& {
            Particle& p = particles_[i];
            Path& path = paths_[i];
            path.start = toWorld(p.position);
            ParticleMotionLog::Move(p, dt, gravity);
            path.end = toWorld(p.position);
            return path;
        };
        const Path& first = lay(0);
        lo = glm::min(first.start, first.end);
        hi = glm::max(first.start, first.end);
        Vector3 endLo = first.end, endHi = first.end;
        for (std::size_t i = 1; i < particles_.size(); ++i) {
            const Path& path = lay(i);
            lo = glm::min(lo, glm::min(path.start, path.end));
            hi = glm::max(hi, glm::max(path.start, path.end));
            endLo = glm::min(endLo, path.end);
            endHi = glm::max(endHi, path.end);
        }
        endBox_ = EndBox{particles_.size(), endLo, endHi};
    };
    if (frame.local)
        layPaths([&frame](const Vector3& v) { return frame.ToWorldPoint(v); });
    else
        layPaths([](const Vector3& v) { return v; });
    if (!FindCollidersNearPaths(lo, hi)) {
        for (std::size_t i = 0; i < particles_.size(); ++i)
            Collide(particles_[i], paths_[i].start, paths_[i].end, frame);
        return;
    }
    if (colliderBounds_.empty())
        return;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        if (PathNearCollider(paths_[i]))
            Collide(particles_[i], paths_[i].start, paths_[i].end, frame);
    }
}

void ParticleSystem::CatchUpMotion() const {
    // At most one of them owes: a step tints what it keeps in the log or owes, not both.
    auto* self = const_cast<ParticleSystem*>(this);
    if (!motion_.empty())
        self->motion_.Apply(self->particles_);
    if (owedTint_.count > 0)
        self->SettleTint();
}

void ParticleSystem::SettleTint() {
    // The owing particles are the first ones (later ones were born since, tinted at birth),
    // with the lifetimes they had when the tint was due: only retiring changes them after a
    // step's motion, and it settles the tint first.
    const std::size_t n = std::min(owedTint_.count, particles_.size());
    for (std::size_t i = 0; i < n; ++i)
        ParticleMotionLog::Tint(particles_[i], owedTint_.color, owedTint_.size);
    owedTint_.count = 0;
}

void ParticleSystem::ClearParticles() {
    particles_.clear();
    motion_.Clear();
    owedTint_.count = 0;
}

void ParticleSystem::Retire() {
    // In place, in order, with each particle's owed motion; most steps retire none.
    const auto dead = [](const Particle& p) { return p.remainingLifetime <= 0; };
    const auto first = std::find_if(particles_.begin(), particles_.end(), dead);
    if (first == particles_.end())
        return;
    if (owedTint_.count > 0)
        SettleTint();  // while the owing particles are still the first ones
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
        case ParticleSystemStopAction::Callback:
            // Every receiver hears of the stop, even after one switched the system off.
            CallReceivers(false, [](Component& c) { c.OnParticleSystemStopped(); });
            break;
    }
}

}  // namespace engine
