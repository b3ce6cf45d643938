/*
 * Implements the tween handle as thin calls on a shared core held by weak pointer. Each method
 * locks the pointer once and works on that copy; if the core is gone, setters do nothing and
 * queries return false or 0. Settings are written straight into the core, so every copy of the
 * handle sees them.
 */
#include "Tween.h"

#include <algorithm>

#include "TweenCore.h"
#include "TweenEngine.h"

namespace engine {

// Refusing while the engine is stepping keeps a callback from restarting a tween in the middle of
// the pass. RestartToward has the last word and may still return false.
bool Tween::Retarget(float endValue) {
    const auto c = core();
    // A sequence never restarts toward a value, so only a top-level tween's own target decides
    // whether it is active (the progress bar asks at every frame).
    if (!c || c->done() || c->nested() || c->isSequence() || !c->OwnTargetAlive() ||
        TweenEngine::Current().stepping())
        return false;
    return c->RestartToward(endValue);
}

Tween& Tween::SetEase(Ease ease) {
    if (auto c = core())
        c->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = core()) {
        // Any negative count becomes -1 and 0 becomes 1, so a count is either endless or at least
        // one cycle.
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
    }
    return *this;
}

// Ignored once the tween has started; a negative delay counts as none.
Tween& Tween::SetDelay(float seconds) {
    if (auto c = core(); c && !c->started())
        c->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (auto c = core())
        c->ignoreTimeScale = ignore;
    return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
    if (auto c = core()) {
        c->target = target;
        // A reference with generation 0 marks the tween as having no target, which differs from
        // having one that died.
        c->hasTarget = target.rawGeneration() != 0;
    }
    return *this;
}

Tween& Tween::From() {
    if (auto c = core())
        c->MakeFrom();
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto c = core(); c && !c->done())
        c->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (auto c = core(); c && !c->done())
        c->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto c = core(); c && !c->done())
        c->onUpdate = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (auto c = core())
        c->Kill(complete);
}

void Tween::Pause() {
    if (auto c = core())
        c->setPaused(true);
}

void Tween::Play() {
    if (auto c = core())
        c->setPaused(false);
}

bool Tween::IsActive() const {
    auto c = core();
    return c && c->IsActive();
}

bool Tween::IsPlaying() const {
    auto c = core();
    return c && c->IsActive() && !c->paused();
}

// A 0.5 second cycle with 3 loops gives 1.5. An expired handle gives 0, so -1 means only endless.
float Tween::Duration(bool includeLoops) const {
    auto c = core();
    if (!c)
        return 0;
    if (!includeLoops)
        return c->duration();
    if (c->loops < 0)
        return -1;
    return c->duration() * static_cast<float>(c->loops);
}

float Tween::Elapsed() const {
    auto c = core();
    return c ? c->elapsed() : 0;
}

int Tween::CompletedLoops() const {
    auto c = core();
    return c ? c->completedLoops() : 0;
}

}  // namespace engine
