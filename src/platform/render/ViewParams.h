#pragma once
// ViewParams: what every world pass needs to know about the camera being drawn (private to the
// renderer).
#include <cstdint>

#include "../engine/Math.h"
#include "Frustum.h"

namespace engine {

struct ViewParams {
    Matrix4 view{1};
    Matrix4 projection{1};
    Matrix4 viewProjection{1};
    Frustum frustum{Matrix4(1)};
    Vector3 cameraPosition{0, 0, 0};
    Vector3 cameraRight{1, 0, 0};
    Vector3 cameraUp{0, 1, 0};
    Vector3 cameraForward{0, 0, 1};
    Color fogColor{0.5f, 0.7f, 0.9f, 1};
    float fogStart = 40;
    float fogEnd = 160;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    /// Seconds of unscaled time (animates flicker and grass sway; never feeds the simulation).
    float time = 0;
    /// Viewport height in pixels (particle size limits).
    float viewportHeight = 1;

    bool Sees(int layer) const { return (cullingMask >> (layer & 31)) & 1u; }
};

}  // namespace engine
