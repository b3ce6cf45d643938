/*
 * Enters the two support component types in the shared component registry; a new support component
 * needs its own line here.
 */
#include "support/SupportComponents.h"

#include "platform/assets/ComponentRegistry.h"
#include "support/ParticleAutoDestroyed.h"
#include "support/SdkHelper.h"

namespace racer {

void RegisterSupportComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ParticleAutoDestroyed>();
    registry.Register<SdkHelper>();
}

}  // namespace racer
