/*
 * Adds the terrain module's two component types to the shared registry instance, one Register call
 * per type.
 */
#include "TerrainComponents.h"

#include "../assets/ComponentRegistry.h"
#include "Terrain.h"
#include "WindZone.h"

namespace engine {

void RegisterTerrainComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register<Terrain>();
    registry.Register<WindZone>();
}

}  // namespace engine
