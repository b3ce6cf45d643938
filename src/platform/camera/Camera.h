#pragma once
// Camera: a view of the scene for the renderer. The main camera is the first enabled camera (in
// the order they were enabled) whose object is tagged "MainCamera".
#include <cstdint>
#include <string_view>
#include <vector>

#include "../engine/Component.h"
#include "../engine/Math.h"

namespace engine {

enum class CameraClearFlags : std::uint8_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera final : public ComponentOf<Camera> {
public:
    static constexpr std::string_view kTypeName = "Camera";

    /// Cameras draw in increasing depth; the later ones draw over the earlier.
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    /// Clear colour for SolidColor (and the sky tint otherwise), RGBA 0..1.
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0.0f};
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    /// Half the vertical size of an orthographic view, world units.
    float orthographicSize = 5.0f;
    /// Viewport in normalised screen coordinates: x, y (bottom-left), width, height.
    Vector4 rect{0, 0, 1, 1};
    /// Layers drawn.
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    /// The main camera of the current scene, or nullptr. For immediate use.
    static Camera* main();
    /// Enabled cameras of the current scene in drawing order (depth, then enable order).
    static std::vector<Camera*> allCameras();

    /// World to view space (the camera looks along its local +z; view space looks along -z).
    Matrix4 worldToCameraMatrix() const;
    /// For a viewport of the given aspect ratio (width / height).
    Matrix4 projectionMatrix(float aspect) const;
    /// Pixels (origin bottom-left) and the distance in front of the camera in z.
    Vector3 WorldToScreenPoint(const Vector3& world, Vector2 screenSize) const;
    /// The ray through a screen pixel (origin bottom-left): origin on the near plane, unit
    /// direction.
    void ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize, Vector3& origin,
                          Vector3& direction) const;

    void Fields(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
