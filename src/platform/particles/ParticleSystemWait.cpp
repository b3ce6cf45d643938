#include "ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "../engine/Transform.h"
#include "ParticleStepFrame.h"

namespace engine {

void ParticleSystem::Simulate(float dt) {
    // Its settings are the ones the wait began with (an edit runs the waiting steps first), so
    // only the step's length and what it reads of the transform can differ from the last one.
    if (!Defers()) {
        CatchUp();
        SimulateNow(dt, nullptr);
        return;
    }
    if (main_.stopAction != ParticleSystemStopAction::None) {
        // Its steps wait only while the watch tells that they leave the play going (the watch
        // is on whenever its steps wait: an edit that sets a stop action runs them first).
        if (waiting_.empty() && !StartStopWatch()) {
            SimulateNow(dt, nullptr);
            return;
        }
        // The manager's KeepWaiting may have passed this step already.
        if (stopWatch_.ended() || !stopWatch_.Pass(dt)) {
            EndWatchedPlay();
            return;
        }
    }
    WaitingSteps* last = waiting_.empty() ? nullptr : &waiting_.back();
    if (!(dt > 0 && StepReadsPlacement())) {
        if (last != nullptr && !last->placed && last->dt == dt) {
            ++last->count;
            return;
        }
        WaitingSteps run;
        run.dt = dt;
        Wait(run);
        return;
    }
    // What the step would read of its transform now (see StepOnce and EmitOne), and the stamp
    // that tells whether it is the placement of the last step.
    const Transform& t = transform();
    const std::uint64_t stamp = t.worldMatrixStamp();
    if (last != nullptr && last->placed && last->stamp == stamp && last->dt == dt) {
        ++last->count;
        movedLastStep_ = false;
        return;
    }
    movedLastStep_ = last != nullptr;
    WaitingSteps run;
    run.dt = dt;
    run.placed = true;
    run.stamp = stamp;
    run.toWorld = t.localToWorldMatrix();
    if (main_.simulationSpace == ParticleSystemSimulationSpace::World)
        run.rotation = t.rotation();
    Wait(run);
}

void ParticleSystem::Wait(const WaitingSteps& run) {
    if (waiting_.size() >= kMaxWaitingRuns) {
        // A long wait while moving: the record stays small.
        CatchUp();
        SimulateNow(run.dt, nullptr);
        return;
    }
    waiting_.push_back(run);
}

bool ParticleSystem::Defers() const {
    return !collision_.enabled && !trigger_.enabled && callbacksOn_ && !replaying_;
}

bool ParticleSystem::StepReadsPlacement() const {
    // State as the waiting steps found it: they may end the play or the emission, never
    // start them, so a step that reads nothing now is followed by steps that read nothing.
    if (!playing_ || paused_)
        return false;
    // A world-space step reads its transform only where a particle is born.
    return main_.simulationSpace == ParticleSystemSimulationSpace::Local || !EmissionOver();
}

bool ParticleSystem::EmissionOver() const {
    if (!emitting_)
        return true;
    // A looping cycle starts its bursts again; a start delay runs before the cycle does.
    if (main_.looping || delayLeft_ > 0)
        return false;
    const float duration = std::max(main_.duration, 1e-3f);
    return NothingDueBefore(duration, duration);
}

bool ParticleSystem::StartStopWatch() {
    if (!playing_ || paused_ || !EmissionOver())
        return false;
    const bool any = !particles_.empty();
    float longest = any ? particles_.front().remainingLifetime : 0.0f;
    for (const Particle& p : particles_) {
        if (std::isnan(p.remainingLifetime))
            return false;  // never dies, nor keeps an order with the others
        longest = std::max(longest, p.remainingLifetime);
    }
    stopWatch_.Start(emitting_, cycleTime_, std::max(main_.duration, 1e-3f), any, longest);
    return true;
}

void ParticleSystem::EndWatchedPlay() {
    // The waiting steps and this one only aged every particle out and moved the cycle clock
    // to its end (they gave no birth and read nothing of the transform): their end state is
    // the watch's, with no particle left.
    cycleTime_ = stopWatch_.cycleTime();
    emitting_ = stopWatch_.emitting();
    DropWaiting();
    ClearParticles();
    collisionEvents_.clear();
    for (auto& list : triggerIndices_)
        list.clear();
    CheckStopped();
}

void ParticleSystem::CatchUp() const {
    if (!waiting_.empty())
        const_cast<ParticleSystem*>(this)->RunDeferred();
}

void ParticleSystem::RunDeferred() {
    // They waited with collision and trigger off, and every setting is as it was then; nothing
    // they do calls out, so nothing adds steps while they run.
    std::swap(running_, waiting_);
    movedLastStep_ = false;
    replaying_ = true;
    // Switched off while they waited: the switch-off clears every particle once they ran, and
    // nothing during them reads where one is, so they only age, give birth and retire (for the
    // random stream and the cycle they leave), and nothing is moved or placed.
    motionUnseen_ = disableOwed_;
    const bool local = main_.simulationSpace == ParticleSystemSimulationSpace::Local;
    for (const WaitingSteps& run : running_) {
        StepFrame frame;
        frame.local = local;
        if (run.placed)
            frame.Place(run.toWorld, run.rotation);
        if (local && run.count > 1 && !motionUnseen_) {
            // One placement for the whole run: its gravity is turned once, not at every step.
            SetUpGravity(frame);
            (void)frame.gravity();
        }
        for (std::int64_t i = 0; i < run.count; ++i)
            SimulateNow(run.dt, &frame);
    }
    running_.clear();
    replaying_ = false;
    motionUnseen_ = false;
    stopWatch_.Stop();  // the next wait starts it again from the state they left
    if (disableOwed_) {
        disableOwed_ = false;
        ApplyDisable();
    }
}

}  // namespace engine
