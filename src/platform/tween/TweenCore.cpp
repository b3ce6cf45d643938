#include "TweenCore.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "SequenceCore.h"

namespace engine::detail {

namespace {
// Accumulated frame times drift by a few ulps; a cycle within this of its end has ended, so a
// 0.2 s tween stepped at 0.02 s ends on its tenth step.
constexpr float kEndSlack = 1e-5f;
// A zero-length endless cycle completes once per step; this bounds any other runaway loop.
constexpr int kMaxCyclesPerStep = 10000;
}  // namespace

TweenCore::~TweenCore() = default;

bool TweenCore::IsActive() const {
    if (done())
        return false;
    if (nestedFlag_) {
        const auto parent = parent_.lock();
        return parent && parent->IsActive();  // inactive once its sequence is gone
    }
    return TargetsAlive();
}

void TweenCore::SetParent(const std::shared_ptr<SequenceCore>& parent) {
    parent_ = parent;
    nestedFlag_ = true;
    ++leftTopLevel_;
}

void TweenCore::Show(float f, bool callbacks) {
    const float from = shown_;
    shown_ = f;
    Render(from, f, callbacks);
}

void TweenCore::Start() {
    started_ = true;
    Capture();
    shown_ = EasedProgress(0, 0);
    // No OnCycleStart(0): the first cycle has nothing before it to rewind.
}

void TweenCore::Restart() {
    elapsed_ = 0;
    delayLeft_ = -1;
    shown_ = 0;
    completedLoops_ = 0;
    started_ = false;
}

void TweenCore::Advance(float dt) {
    if (done() || paused_ || nested())
        return;
    if (!TargetsAlive()) {
        Kill(false);
        return;
    }
    if (dt <= 0)
        return;  // frozen time changes nothing, not even the start
    if (delayLeft_ < 0)
        delayLeft_ = std::max(0.0f, delay);
    if (delayLeft_ > 0) {
        if (dt < delayLeft_) {
            delayLeft_ -= dt;
            return;
        }
        dt -= delayLeft_;
        delayLeft_ = 0;
    }
    if (!started_)
        Start();

    for (int guard = 0; guard < kMaxCyclesPerStep && !done(); ++guard) {
        const float room = duration_ - elapsed_;
        if (duration_ > 0 && dt + kEndSlack < room) {
            elapsed_ += dt;
            Show(EasedProgress(elapsed_, completedLoops_), true);
            break;
        }
        dt = duration_ > 0 ? std::max(0.0f, dt - room) : 0.0f;
        elapsed_ = duration_;
        Show(EasedProgress(duration_, completedLoops_), true);
        if (done())
            return;  // a sequence callback ended it
        ++completedLoops_;
        FireStep();
        if (done())
            return;
        if (loops >= 0 && completedLoops_ >= std::max(loops, 1)) {
            Finish();
            return;
        }
        elapsed_ = 0;
        shown_ = EasedProgress(0, completedLoops_);
        OnCycleStart(completedLoops_);
        if (done())
            return;
        if (duration_ <= 0 || dt <= 0)
            break;
    }
    if (!done() && onUpdate)
        Fire(onUpdate, true);
}

void TweenCore::Kill(bool complete) {
    if (done() || nested())
        return;
    if (!complete || !TargetsAlive()) {
        killed_ = true;
        ++leftTopLevel_;
        Release();
        return;
    }
    if (!started_)
        Start();
    // The end of the current cycle, passing the callbacks on the way ...
    elapsed_ = duration_;
    Show(EasedProgress(duration_, completedLoops_), true);
    if (done())
        return;
    // ... then, silently, the end state of the last cycle.
    if (loops > 0 && completedLoops_ + 1 < loops) {
        const int last = loops - 1;
        if (Backward(last) != Backward(completedLoops_))
            Show(EasedProgress(duration_, last), false);
        completedLoops_ = last;
    }
    ++completedLoops_;
    Finish();
}

void TweenCore::Finish() {
    finished_ = true;
    ++leftTopLevel_;
    Fire(onComplete, false);
    Release();
}

void TweenCore::FireStep() {
    Fire(onStepComplete, true);
}

void TweenCore::Fire(std::function<void()>& callback, bool keep) {
    if (!callback)
        return;
    if (keep) {
        auto copy = callback;  // the callback may replace itself
        copy();
    } else {
        auto once = std::move(callback);
        callback = nullptr;
        once();
    }
}

void TweenCore::Release() {
    onComplete = nullptr;
    onStepComplete = nullptr;
    onUpdate = nullptr;
}

float TweenCore::NestedSpan() const {
    return std::max(0.0f, delay) + duration_ * static_cast<float>(std::max(loops, 1));
}

int TweenCore::CyclesAt(float localTime) const {
    const int cycles = std::max(loops, 1);
    const float t = localTime - std::max(0.0f, delay);
    if (t < 0)
        return 0;
    if (duration_ <= 0)
        return cycles;
    // t is not negative here, so the conversion's truncation is the floor (without its call).
    return std::min(cycles, static_cast<int>(t / duration_ + kEndSlack));
}

void TweenCore::NestedGoto(float localTime, bool forward) {
    if (done())
        return;
    const float start = std::max(0.0f, delay);
    const float span = NestedSpan();
    if (localTime < start || (localTime == start && duration_ > 0)) {
        // Before its start: show the start value again if it had moved on (once, so a tween
        // further down the timeline does not overwrite an earlier one on the same target).
        if (started_ && !nestedAtStart_)
            Show(EasedProgress(0, 0), false);
        nestedAtStart_ = true;
        nestedCyclesFired_ = 0;
        nestedCompleted_ = false;
        return;
    }
    const float tau = std::min(localTime, span);
    nestedAtStart_ = false;
    if (!started_) {
        started_ = true;
        Capture();
        shown_ = EasedProgress(0, 0);
    }
    const int cycles = std::max(loops, 1);
    int reached = 0;
    float progress = 0;
    if (SamePlaceInputs(tau)) {
        reached = nestedPlace_.reached;
        elapsed_ = nestedPlace_.inCycle;
        progress = nestedPlace_.progress;
    } else {
        reached = CyclesAt(tau);
        int cycle = 0;
        float inCycle = duration_;
        if (duration_ > 0) {
            cycle = std::min(reached, cycles - 1);
            inCycle = reached >= cycles
                          ? duration_
                          : std::clamp(tau - start - duration_ * static_cast<float>(cycle), 0.0f,
                                       duration_);
        } else {
            cycle = cycles - 1;
        }
        progress = EasedProgress(inCycle, cycle);
        elapsed_ = inCycle;
        // Kept only at the end of its span, the one time it is sent to again and again: a
        // child still playing is sent to a new time at every step.
        if (tau == span) {
            nestedPlace_ = {tau,  delay,   duration_, loops,   loopType,
                            ease, reached, cycle,     inCycle, progress};
            nestedPlaceKnown_ = true;
        }
    }
    completedLoops_ = reached;
    Show(progress, forward);
    if (!forward) {
        nestedCyclesFired_ = std::min(nestedCyclesFired_, reached);
        if (reached < cycles)
            nestedCompleted_ = false;
        return;
    }
    while (nestedCyclesFired_ < reached) {
        ++nestedCyclesFired_;
        FireStep();
    }
    if (!nestedCompleted_ && reached >= cycles) {
        nestedCompleted_ = true;
        Fire(onComplete, true);  // kept: a looping sequence plays it again
    }
}

void TweenCore::NestedRewind() {
    if (started_ && !nestedAtStart_)
        Show(EasedProgress(0, 0), false);
    nestedAtStart_ = true;
    elapsed_ = 0;
    completedLoops_ = 0;
    nestedCyclesFired_ = 0;
    nestedCompleted_ = false;
}

}  // namespace engine::detail
