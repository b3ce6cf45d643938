/*
 * Enters ParticleSystem in the shared ComponentRegistry, the only type registered here.
 */
#include "ParticleComponents.h"

#include "../assets/ComponentRegistry.h"
#include "ParticleSystem.h"

namespace engine {

void RegisterParticleComponents() {
    ComponentRegistry::Instance().Register<ParticleSystem>();
}

}  // namespace engine
