/*
 * Exposes the wind settings to a field visitor and derives the blowing direction from the object's
 * current rotation, so turning the object turns the wind with no stored copy to update.
 */
#include "WindZone.h"

#include "../assets/FieldVisitor.h"
#include "../engine/Transform.h"

namespace engine {

void WindZone::Fields(FieldVisitor& v) {
    v.Field("mode", mode, {"Directional 0, Spherical 1"});
    v.Field("radius", radius, {"reach of a spherical zone", "world units"});
    v.Field("windMain", windMain, {"main strength of the wind"});
    v.Field("windTurbulence", windTurbulence, {"strength of random gusts"});
    v.Field("windPulseMagnitude", windPulseMagnitude, {"how much the strength pulses"});
    v.Field("windPulseFrequency", windPulseFrequency, {"pulses", "per second"});
}

Quaternion WindZone::rotation() const {
    return transform().rotation();
}

// Normalising removes length drift a quaternion may bring in; an unrotated zone gives (0, 0, 1).
Vector3 WindZone::direction() const {
    return glm::normalize(rotation() * Vector3(0, 0, 1));
}

}  // namespace engine
