#pragma once
// Particle: one simulated particle, as the renderer draws it and trigger callbacks edit it.
#include <cstdint>

#include "../engine/Math.h"

namespace engine {

struct Particle {
    /// In the system's simulation space (local to its transform, or world).
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};  // units per second, same space as position
    float startLifetime = 1;    // seconds
    /// Seconds left; a particle written back with 0 or less dies.
    float remainingLifetime = 1;
    float startSize = 1;
    float size = 1;  // current diameter, units
    Color startColor{1, 1, 1, 1};
    Color color{1, 1, 1, 1};  // current colour
    std::uint32_t randomSeed = 0;
    /// Internal: 1 while the particle was inside a trigger volume after its last step.
    std::uint32_t insideTrigger = 0;

    /// 0 at birth, 1 at death.
    float normalizedAge() const {
        return startLifetime > 0 ? 1.0f - remainingLifetime / startLifetime : 1.0f;
    }
};

/// Which trigger-module list a Get/SetTriggerParticles call addresses.
enum class ParticleTriggerEventType { Inside, Outside, Enter, Exit };

}  // namespace engine
