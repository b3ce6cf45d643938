#pragma once
// Registration of the particle module's component types.

namespace engine {

/// Registers ParticleSystem with the ComponentRegistry.
void RegisterParticleComponents();

}  // namespace engine
