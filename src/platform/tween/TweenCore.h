#pragma once
// TweenCore (internal): the shared state behind a Tween handle and the timing every tween and
// sequence has in common: delay, loops, ease, callbacks, kill and completion. Subclasses say
// how a position in the cycle is shown (a value written to a target, or a timeline of children).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "../engine/Ref.h"
#include "Ease.h"
#include "Tween.h"

namespace engine::detail {

class SequenceCore;

class TweenCore {
public:
    virtual ~TweenCore();
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Settings.
    Ease ease = kDefaultEase;
    int loops = 1;  // -1 endless
    LoopType loopType = LoopType::Restart;
    float delay = 0;
    bool ignoreTimeScale = false;
    Ref<Object> target;
    bool hasTarget = false;
    std::function<void()> onComplete, onStepComplete, onUpdate;

    /// Seconds of one cycle.
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    int completedLoops() const { return completedLoops_; }
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    bool killed() const { return killed_; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    /// Finished or killed: the engine drops it, handles read inactive.
    bool done() const { return finished_ || killed_; }
    bool IsActive() const;

    /// Owned by a sequence: it plays only through the sequence's timeline.
    bool nested() const { return nestedFlag_; }  // set with the parent, kept once it is gone
    void SetParent(const std::shared_ptr<SequenceCore>& parent);

    /// The target (and, for a sequence, every child's target) is still alive. Only a
    /// sequence widens it (see isSequence).
    virtual bool TargetsAlive() const { return OwnTargetAlive(); }
    bool OwnTargetAlive() const { return !hasTarget || target.get() != nullptr; }
    /// A sequence (a timeline of children), not a tween of one value.
    bool isSequence() const { return isSequence_; }

    /// One engine step of dt seconds (top-level tweens only).
    void Advance(float dt);
    /// Ends it: silently, or at its end with OnComplete (see Tween.h).
    void Kill(bool complete);

    // Playing inside a sequence: `localTime` is seconds from the child's start (its delay
    // included), clamped to its total span; `forward` says the timeline moves forward, so its
    // own completion callbacks may run.
    float NestedSpan() const;
    void NestedGoto(float localTime, bool forward);
    /// Back to before its start (a restarting sequence loop).
    void NestedRewind();

    /// Counts the tweens that finished, were killed or joined a sequence (in any engine):
    /// while it stands still, no tween left the top level.
    static std::uint64_t leftTopLevel() { return leftTopLevel_; }

    /// Swaps start and end; only before the start.
    virtual void MakeFrom() {}
    /// A tween of one float value sends itself toward `end` from where its target then stands
    /// (see Tween::Retarget) and returns true; any other tween does nothing and returns false.
    virtual bool RestartToward(float end) {
        (void)end;
        return false;
    }
    /// Back to before its start with its settings kept: the next step starts it afresh, as if
    /// it had just been made (a top-level tween that is still running).
    void Restart();

protected:
    explicit TweenCore(float duration, bool isSequence = false)
        : duration_(duration < 0 ? 0 : duration), isSequence_(isSequence) {}
    void setDuration(float duration) { duration_ = duration < 0 ? 0 : duration; }
    /// Reads the start value(s); called once, when the tween starts.
    virtual void Capture() = 0;
    /// Shows eased progress `f` (0 start, 1 end; Back and Elastic go beyond). `from` is the
    /// progress shown before; `callbacks` false moves silently (a jump to the end).
    virtual void Render(float from, float f, bool callbacks) = 0;
    /// A new cycle begins after `completed` cycles, one or more (a sequence rewinds its children
    /// on Restart).
    virtual void OnCycleStart(int completed) { (void)completed; }
    /// Drops callbacks and children once done, so captured handles cannot keep it alive.
    virtual void Release();

    /// In line: every step of a tween, and of each child a sequence plays, asks it.
    float EasedProgress(float elapsedInCycle, int cycle) const {
        float p = duration_ > 0 ? std::clamp(elapsedInCycle / duration_, 0.0f, 1.0f) : 1.0f;
        if (Backward(cycle))
            p = 1.0f - p;
        // Linear shows p itself (already within 0..1), as the ease table would.
        return ease == Ease::Linear ? p : EvaluateEase(ease, p);
    }
    bool Backward(int cycle) const { return loopType == LoopType::Yoyo && (cycle % 2) == 1; }

private:
    void Start();
    void Finish();
    void Show(float f, bool callbacks);
    int CyclesAt(float localTime) const;
    void FireStep();
    void Fire(std::function<void()>& callback, bool keep);

    float duration_ = 0;
    bool isSequence_ = false;
    float elapsed_ = 0;
    float delayLeft_ = -1;  // -1: not yet set from `delay`
    float shown_ = 0;       // eased progress last rendered
    int completedLoops_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool killed_ = false;
    bool paused_ = false;
    bool nestedFlag_ = false;
    int nestedCyclesFired_ = 0;  // inside a sequence: cycles whose OnStepComplete ran
    bool nestedCompleted_ = false;
    bool nestedAtStart_ = true;  // shows its start value (or has not started): no need to rewind
    std::weak_ptr<SequenceCore> parent_;

    // Where the end of its span on its parent's timeline puts a nested tween, as NestedGoto
    // last worked it out: a child past its end is sent to the same time at every step of its
    // sequence, and the answer depends only on that time and the settings kept here beside it.
    struct NestedPlace {
        float time = -1;
        float delay = 0;
        float duration = 0;
        int loops = 0;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::Linear;
        int reached = 0;
        int cycle = 0;
        float inCycle = 0;
        float progress = 0;
    };
    static inline std::uint64_t leftTopLevel_ = 0;

    bool SamePlaceInputs(float time) const {
        const NestedPlace& p = nestedPlace_;
        return nestedPlaceKnown_ && p.time == time && p.delay == delay && p.duration == duration_ &&
               p.loops == loops && p.loopType == loopType && p.ease == ease;
    }
    NestedPlace nestedPlace_;
    bool nestedPlaceKnown_ = false;
};

}  // namespace engine::detail
