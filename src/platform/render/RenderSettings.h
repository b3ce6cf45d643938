#pragma once
// RenderSettings: how the renderer lights and frames a scene; the apps choose them, the
// simulation never reads them.
#include "../engine/Math.h"

namespace engine {

struct RenderSettings {
    /// Direction the sunlight travels (world space; normalised when used).
    Vector3 lightDirection{-0.35f, -0.85f, 0.4f};
    Color lightColor{0.62f, 0.6f, 0.56f, 1};
    /// Ambient light from above and from below (hemisphere ambient).
    Color ambientSky{0.5f, 0.52f, 0.56f, 1};
    Color ambientGround{0.3f, 0.28f, 0.26f, 1};

    /// A ground plane under the whole scene reaching to the horizon, where fog meets the sky.
    bool groundPlane = false;
    float groundHeight = -0.02f;
    Color groundColor{0.42f, 0.66f, 0.3f, 1};
    /// Share of the camera's background colour mixed into the ground (0: none, 1: all), so a
    /// drifting sky colour tints the land as well.
    float groundTint = 0;

    /// Distance fog towards each camera's background colour, world units (end <= start: off).
    float fogStart = 40;
    float fogEnd = 160;

    /// Soft dark discs under character controllers (racers, NPCs).
    bool blobShadows = true;

    // Passes (tests switch them off to compare frames).
    bool drawWorld = true;
    bool drawParticles = true;
    bool drawUi = true;
};

}  // namespace engine
