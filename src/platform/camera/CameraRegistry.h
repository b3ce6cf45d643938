#pragma once
// CameraRegistry: the scene's enabled cameras in the order they were enabled (private to this
// folder). A scene system only to live and die with the scene; its step does nothing.
#include <string_view>
#include <vector>

#include "../engine/Ref.h"
#include "../engine/SceneSystem.h"
#include "Camera.h"

namespace engine {

class Scene;

class CameraRegistry final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Render;
    explicit CameraRegistry(Scene&) {}
    void Step(Scene&, float) override {}

    void Add(Camera& camera);
    void Remove(Camera& camera);
    /// Live, enabled cameras in enable order.
    std::vector<Camera*> Cameras();
    /// The first of them tagged `tag`, or nullptr (asked every frame: nothing is collected).
    Camera* FirstTagged(std::string_view tag) const;

private:
    std::vector<Ref<Camera>> cameras_;
};

}  // namespace engine
