#pragma once
// Tween: a small handle to a running tween or sequence. Copies share one tween; a handle whose
// tween finished or was killed reads as inactive and every call on it does nothing, so a
// component may keep handles in its tweenList for as long as it likes.
//
// Rules (all tweens and sequences):
// - A new tween starts in the next TweenEngine step (FramePhase::Tweens), so settings chained
//   right after creation apply; its start value is read when it starts (after its delay).
// - Time is scaled game time (timeScale 0 freezes tweens) unless SetIgnoreTimeScale(true).
// - OnStepComplete runs at the end of every loop cycle; OnComplete once, after the last cycle.
//   An endless loop (SetLoops(-1)) never completes by itself: only a kill ends it.
// - Kill() removes the tween where it stands with no callback; Kill(true) jumps to the end
//   (the end of the current cycle for an endless loop) and runs OnComplete once.
// - When the tween's target object is destroyed the tween stops silently (no callback).
#include <functional>
#include <memory>

#include "../engine/Object.h"
#include "../engine/Ref.h"
#include "Ease.h"

namespace engine {

namespace detail {
class TweenCore;
}

enum class LoopType {
    Restart,  // each cycle starts again from the start value
    Yoyo,     // every other cycle plays backwards
};

class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    /// loops: cycles to play (1 = once); -1 endless.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Seconds to wait before the tween starts (once, not per loop).
    Tween& SetDelay(float seconds);
    Tween& SetIgnoreTimeScale(bool ignore);
    /// Ties the tween to an object: it stops silently when that object is destroyed.
    Tween& SetTarget(Ref<Object> target);
    /// Swaps start and end: the target jumps to the end value now and tweens back to the value
    /// it had. Only before the tween has started.
    Tween& From();
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    /// Runs after every step in which the tween moved.
    Tween& OnUpdate(std::function<void()> callback);

    /// Ends the tween (see the rules above). Harmless on an inactive handle.
    void Kill(bool complete = false);
    /// A running tween of one float value (FillAmount, Fade, To) starts again toward
    /// `endValue` from the value its target then has, keeping its settings and its place among
    /// the tweens: what killing it and making a new one with the same settings shows, without
    /// making one. False, and nothing done, for an inactive handle, a sequence or a tween in
    /// one, a tween of another value type, or during the tween pass.
    bool Retarget(float endValue);
    /// Pauses / resumes; a paused tween keeps its place.
    void Pause();
    void Play();

    /// Not yet finished, not killed, and its target (if any) still alive.
    bool IsActive() const;
    bool IsPlaying() const;
    /// Seconds of one cycle, or of all cycles (-1 for endless when includeLoops).
    float Duration(bool includeLoops = true) const;
    /// Seconds played in the current cycle.
    float Elapsed() const;
    int CompletedLoops() const;

    // Internal: the engine and sequences reach the shared state through these.
    explicit Tween(const std::shared_ptr<detail::TweenCore>& core) : core_(core) {}
    std::shared_ptr<detail::TweenCore> core() const { return core_.lock(); }

private:
    std::weak_ptr<detail::TweenCore> core_;
};

}  // namespace engine
