#include "ParticleSystem.h"

#include "../engine/Transform.h"
#include "ParticleStepFrame.h"

namespace engine {

namespace {

// Runs of waiting steps kept before they run anyway, and the steps a system whose object moved
// at every step then runs at once before it waits again.
constexpr std::size_t kMaxDeferredRuns = 32;
constexpr int kEagerSteps = 64;

}  // namespace

void ParticleSystem::Simulate(float dt) {
    // Its settings are the ones the wait began with (an edit runs the waiting steps first), so
    // only the step's length and the transform's placement can differ.
    if (KeepWaiting(dt))
        return;
    if (eagerSteps_ > 0)
        --eagerSteps_;
    if (eagerSteps_ > 0 || !Defers()) {
        CatchUp();
        SimulateNow(dt, nullptr);
        return;
    }
    const std::uint64_t stamp = transform().worldMatrixStamp();
    if (!deferred_.empty()) {
        DeferredSteps& last = deferred_.back();
        if (last.dt == dt && last.stamp == stamp) {
            ++last.count;
            return;
        }
        if (last.count == 1 || deferred_.size() >= kMaxDeferredRuns) {
            // Its object moves at every step: waiting saves nothing for a while.
            if (last.count == 1)
                eagerSteps_ = kEagerSteps;
            CatchUp();
            SimulateNow(dt, nullptr);
            return;
        }
    }
    deferred_.push_back(DeferredSteps{dt, stamp, transform().worldToLocalMatrix(), 1});
}

bool ParticleSystem::Defers() const {
    return main_.simulationSpace == ParticleSystemSimulationSpace::Local && !collision_.enabled &&
           !trigger_.enabled && main_.stopAction == ParticleSystemStopAction::None &&
           callbacksOn_ && !replaying_;
}

void ParticleSystem::CatchUp() const {
    if (!deferred_.empty())
        const_cast<ParticleSystem*>(this)->RunDeferred();
}

void ParticleSystem::RunDeferred() {
    // They waited with collision and trigger off, and every setting is as it was then.
    const std::vector<DeferredSteps> runs = std::move(deferred_);
    deferred_.clear();
    replaying_ = true;
    for (const DeferredSteps& run : runs) {
        StepFrame frame;
        frame.local = true;
        frame.toSim = run.toSim;
        for (int i = 0; i < run.count; ++i)
            SimulateNow(run.dt, &frame);
    }
    replaying_ = false;
    if (disableOwed_) {
        disableOwed_ = false;
        ApplyDisable();
    }
}

}  // namespace engine
