#pragma once
// Sequence: a timeline of tweens, intervals and callbacks, played as one tween.
//   auto seq = Tweens::Sequence();
//   seq.Append(Tweens::Scale(t, 1.4f, 0.5f)).AppendInterval(0.1f).AppendCallback([] { ... });
//   seq.SetLoops(-1);
// Building is allowed only before the sequence starts (its first TweenEngine step); a tween
// given to a sequence leaves the engine's own list and plays inside the sequence. A callback is
// a zero-length step that runs exactly once each time playback passes it. Sequences ease
// Linear unless SetEase says otherwise.
#include <functional>

#include "Tween.h"

namespace engine {

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(const std::shared_ptr<detail::TweenCore>& core) : Tween(core) {}

    /// Adds `tween` after everything added so far.
    Sequence& Append(Tween tween);
    /// Adds `tween` at the start of the last appended tween (it plays alongside).
    Sequence& Join(Tween tween);
    /// Adds `tween` at `atSeconds` from the sequence start.
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    // Tween settings, returning the sequence for chaining.
    Sequence& SetEase(Ease ease) { return Self(Tween::SetEase(ease)); }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Self(Tween::SetLoops(loops, type));
    }
    Sequence& SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
    Sequence& SetTarget(Ref<Object> target) { return Self(Tween::SetTarget(target)); }
    Sequence& OnComplete(std::function<void()> callback) {
        return Self(Tween::OnComplete(std::move(callback)));
    }
    Sequence& OnStepComplete(std::function<void()> callback) {
        return Self(Tween::OnStepComplete(std::move(callback)));
    }

private:
    Sequence& Self(Tween&) { return *this; }
};

}  // namespace engine
