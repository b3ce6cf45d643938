/*
 * Turns a camera's settings and transform into view and projection matrices, and converts between
 * world points and screen pixels with them. Enabling a camera lists it in its scene's
 * CameraRegistry and disabling takes it out; the static lookups read that registry from the
 * current application's scene. Both screen conversions start from the same pixel viewport and take
 * the aspect ratio from it, so they undo each other only when given the same screen size.
 */
#include "Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "../assets/FieldVisitor.h"
#include "../engine/Application.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "CameraRegistry.h"

namespace engine {

void Camera::Fields(FieldVisitor& v) {
    v.Field("depth", depth, {"drawing order, lower first"});
    v.Field("clearFlags", clearFlags, {"Skybox 1, SolidColor 2, Depth 3, Nothing 4"});
    v.Field("backgroundColor", backgroundColor, {"clear colour", "RGBA 0..1"});
    v.Field("fieldOfView", fieldOfView, {"vertical field of view", "degrees"});
    v.Field("nearClipPlane", nearClipPlane, {"near plane", "world units"});
    v.Field("farClipPlane", farClipPlane, {"far plane", "world units"});
    v.Field("orthographic", orthographic, {"parallel projection"});
    v.Field("orthographicSize", orthographicSize, {"half the view height", "world units"});
    v.Field("rect", rect, {"viewport x, y, width, height", "0..1 of the screen"});
    // The visitor gets a signed copy, written back afterwards in case it changed the value. All
    // layers, 0xFFFFFFFF, shows up as -1 and returns to the same bits.
    int mask = static_cast<int>(cullingMask);
    v.Field("cullingMask", mask, {"layers drawn", "bit mask"});
    cullingMask = static_cast<std::uint32_t>(mask);
}

void Camera::OnEnable() {
    gameObject().scene().System<CameraRegistry>().Add(*this);
}

void Camera::OnDisable() {
    if (CameraRegistry* registry = gameObject().scene().FindSystem<CameraRegistry>()) {
        registry->Remove(*this);
    }
}

Camera* Camera::main() {
    if (!Application::HasCurrent())
        return nullptr;
    CameraRegistry* registry = Application::Current().scene().FindSystem<CameraRegistry>();
    return registry ? registry->FirstTagged(kMainCameraTag) : nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    if (!Application::HasCurrent())
        return {};
    CameraRegistry* registry = Application::Current().scene().FindSystem<CameraRegistry>();
    if (!registry)
        return {};
    std::vector<Camera*> cameras = registry->Cameras();
    // Sorts a copy, so the registry keeps the enable order that main() relies on. Stability keeps
    // that order among equal depths: A, B, C at depths 1, 0, 0 come out as B, C, A.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

Matrix4 Camera::worldToCameraMatrix() const {
    // Only position and rotation go in; the transform's scale is left out, so a scaled object does
    // not stretch the view.
    const Transform& t = transform();
    // View space looks along -z; the camera looks along its +z, so flip z.
    const Matrix4 cameraToWorld = glm::translate(Matrix4(1), t.position()) *
                                  glm::mat4_cast(t.rotation()) *
                                  glm::scale(Matrix4(1), Vector3(1, 1, -1));
    return glm::inverse(cameraToWorld);
}

Matrix4 Camera::projectionMatrix(float aspect) const {
    aspect = aspect > 0 ? aspect : 1.0f;
    // A near plane at 0 would break the perspective division, and equal planes would leave no
    // depth range. With near 0.3 and far 0.1, far becomes 0.301.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), aspect, nearPlane,
                            farPlane);
}

namespace {

/// The viewport in pixels: x, y, width, height.
Vector4 PixelRect(const Vector4& rect, Vector2 screen) {
    // At least one pixel each way, since callers divide by width and height. The rect (0.5, 0,
    // 0.5, 1) on a 1920x1080 screen gives (960, 0, 960, 1080).
    return Vector4(rect.x * screen.x, rect.y * screen.y, std::max(rect.z * screen.x, 1.0f),
                   std::max(rect.w * screen.y, 1.0f));
}

}  // namespace

Vector3 Camera::WorldToScreenPoint(const Vector3& world, Vector2 screenSize) const {
    const Vector4 px = PixelRect(rect, screenSize);
    const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = projectionMatrix(px.z / px.w) * view;
    // In perspective, w is 0 for a point level with the camera. Points behind it still get pixel
    // coordinates; the negative z returned tells them apart.
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    const Vector2 ndc(clip.x / w, clip.y / w);
    return Vector3(px.x + (ndc.x * 0.5f + 0.5f) * px.z, px.y + (ndc.y * 0.5f + 0.5f) * px.w,
                   -view.z);
}

void Camera::ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize, Vector3& origin,
                              Vector3& direction) const {
    const Vector4 px = PixelRect(rect, screenSize);
    // The reverse of the mapping in WorldToScreenPoint: in a viewport starting at 960 and 960
    // wide, pixel 1440 gives (480 / 960) * 2 - 1 = 0, the centre.
    const Vector2 ndc(((screenPoint.x - px.x) / px.z) * 2.0f - 1.0f,
                      ((screenPoint.y - px.y) / px.w) * 2.0f - 1.0f);
    const Matrix4 inv = glm::inverse(projectionMatrix(px.z / px.w) * worldToCameraMatrix());
    Vector4 nearPoint = inv * Vector4(ndc, -1.0f, 1.0f);
    Vector4 farPoint = inv * Vector4(ndc, 1.0f, 1.0f);
    // Undoes the perspective division; without it the two points could not be subtracted as world
    // positions.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    origin = Vector3(nearPoint);
    direction = glm::normalize(Vector3(farPoint) - Vector3(nearPoint));
}

}  // namespace engine
