#pragma once
// CameraRegistry: the scene's enabled cameras in the order they were enabled (private to this
// folder). A scene system only to live and die with the scene; its step does nothing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "../engine/GameObject.h"
#include "../engine/Ref.h"
#include "../engine/SceneSystem.h"
#include "Camera.h"

namespace engine {

class Scene;

/// The tag of the main camera (see Camera::main).
inline constexpr std::string_view kMainCameraTag = "MainCamera";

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
    /// `listedFirst`, if given, tells whether it is the first camera listed, with no other
    /// before it that a change of tag could put first.
    Camera* FirstTagged(std::string_view tag, bool* listedFirst = nullptr) const;
    /// Whether `camera` is one FirstTagged may answer for `tag`: enabled, active and tagged so.
    /// In line, where a constant tag is compared without a call (the follow camera asks at
    /// every frame); a registered camera is on an object.
    static bool Answers(const Camera& camera, std::string_view tag) {
        return camera.isActiveAndEnabled() && camera.gameObject().CompareTag(tag);
    }
    /// Counts cameras added and removed in every scene: while it stands still, every list
    /// holds the same cameras in the same order.
    static std::uint64_t revision() { return revision_; }

private:
    static inline std::uint64_t revision_ = 0;
    std::vector<Ref<Camera>> cameras_;
};

}  // namespace engine
