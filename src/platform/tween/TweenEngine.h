#pragma once
// TweenEngine: the scene system that advances every tween once per frame in FramePhase::Tweens
// (after Update and routines), with the frame's scaled delta time.
#include <cstdint>
#include <memory>
#include <vector>

#include "../engine/Application.h"
#include "../engine/Scene.h"
#include "../engine/SceneSystem.h"
#include "Tween.h"

namespace engine {

class Object;

class TweenEngine final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Tweens;
    explicit TweenEngine(Scene& scene);
    ~TweenEngine() override;

    void Step(Scene& scene, float dt) override;

    /// Takes a new tween; it starts in the next Step.
    Tween Add(std::shared_ptr<detail::TweenCore> core);
    /// Kills every tween tied to `target`; returns how many.
    int KillTarget(const Object& target, bool complete);
    void KillAll(bool complete = false);
    /// Tweens playing or waiting to start (top level: a sequence counts once).
    std::size_t activeCount() const;
    /// Inside Step: tweens made now start in the next step.
    bool stepping() const { return stepping_; }

    /// The engine of the current Application's scene (in line: a retargeted tween asks it).
    static TweenEngine& Current() { return Application::Current().scene().System<TweenEngine>(); }

private:
    /// Drops the tweens that are done or joined a sequence.
    void Sweep();

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    bool stepping_ = false;
    std::uint64_t sweptAt_ = 0;  // TweenCore::leftTopLevel() at the last sweep
};

}  // namespace engine
