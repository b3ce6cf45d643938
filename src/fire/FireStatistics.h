#pragma once
// FireStatistics: running totals of a scene's fires (the demo's summary line, tests): cells
// switched off, nodes burnt out, objects destroyed and replaced after burning.
#include "platform/engine/SceneSystem.h"

namespace fire {

class FireStatistics final : public engine::SceneSystem {
public:
    static constexpr engine::FramePhase kPhase = engine::FramePhase::Input;
    explicit FireStatistics(engine::Scene& scene) { (void)scene; }
    void Step(engine::Scene& scene, float dt) override {
        (void)scene;
        (void)dt;
    }
    void OnSceneLoaded(engine::Scene& scene) override;

    /// The scene's totals (made on first use).
    static FireStatistics& Of(engine::Scene& scene);

    long long cellsSwitchedOff = 0;
    long long nodesBurntOut = 0;
    long long objectsDestroyed = 0;
    long long objectsReplaced = 0;
};

}  // namespace fire
