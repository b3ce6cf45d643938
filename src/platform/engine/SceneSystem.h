#pragma once
// A per-scene facility (physics world, tween engine, animators, particles, renderer) that the
// frame loop steps at a fixed point of the frame.
#include <string_view>

namespace engine {

class Scene;

/// Where in Application::Step a system runs (see the frame order in Application.h).
enum class FramePhase {
    Input,      // 1: after time advances
    Physics,    // 3: after Start, before Update
    Tweens,     // 6: after Update and routines
    Animation,  // 7
    Particles,  // 9: after LateUpdate
    Render,     // 10
};

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// One step of the system; dt is the frame's scaled delta time.
    virtual void Step(Scene& scene, float dt) = 0;
    /// The scene's non-persistent objects were replaced by a newly loaded scene.
    virtual void OnSceneLoaded(Scene& scene) { (void)scene; }
};

}  // namespace engine
