#pragma once
// WindZone: a wind source. A directional zone blows along its object's forward (+z) axis with
// the strength `windMain`; the other settings shape gusts for visuals.
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Math.h"

namespace engine {

enum class WindZoneMode { Directional = 0, Spherical = 1 };

class WindZone final : public ComponentOf<WindZone> {
public:
    static constexpr std::string_view kTypeName = "WindZone";

    WindZoneMode mode = WindZoneMode::Directional;
    /// Spherical zones: reach in world units.
    float radius = 20;
    /// The main strength of the wind.
    float windMain = 1;
    float windTurbulence = 1;
    float windPulseMagnitude = 0.5f;
    /// Gusts per second.
    float windPulseFrequency = 0.01f;

    void Fields(FieldVisitor& visitor) override;

    /// The zone's orientation (its object's world rotation).
    Quaternion rotation() const;
    /// The direction the wind blows: the rotation applied to (0, 0, 1), length 1.
    Vector3 direction() const;
};

}  // namespace engine
