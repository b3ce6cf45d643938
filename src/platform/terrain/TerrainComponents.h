#pragma once
// Registration of the terrain module's component types.

namespace engine {

/// Registers Terrain and WindZone with the ComponentRegistry.
void RegisterTerrainComponents();

}  // namespace engine
