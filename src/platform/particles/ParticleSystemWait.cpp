#include "ParticleSystem.h"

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
    return !collision_.enabled && !trigger_.enabled &&
           main_.stopAction == ParticleSystemStopAction::None && callbacksOn_ && !replaying_;
}

bool ParticleSystem::StepReadsPlacement() const {
    // State as the waiting steps found it: they may end the play or the emission, never
    // start them, so a step that reads nothing now is followed by steps that read nothing.
    if (!playing_ || paused_)
        return false;
    return main_.simulationSpace == ParticleSystemSimulationSpace::Local || emitting_;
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
    const bool local = main_.simulationSpace == ParticleSystemSimulationSpace::Local;
    for (const WaitingSteps& run : running_) {
        StepFrame frame;
        frame.local = local;
        if (run.placed)
            frame.Place(run.toWorld, run.rotation);
        if (local && run.count > 1) {
            // One placement for the whole run: its gravity is turned once, not at every step.
            SetUpGravity(frame);
            (void)frame.gravity();
        }
        for (std::int64_t i = 0; i < run.count; ++i)
            SimulateNow(run.dt, &frame);
    }
    running_.clear();
    replaying_ = false;
    if (disableOwed_) {
        disableOwed_ = false;
        ApplyDisable();
    }
}

}  // namespace engine
