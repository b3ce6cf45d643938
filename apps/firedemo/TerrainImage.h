#pragma once
// A top view of a terrain's maps as the terrain holds them: texture weights in their layers'
// colours, grass from the detail layers drawn over them. North (+z) is up.
#include <string>

namespace engine {
class TerrainData;
}

namespace firedemo {

/// Writes a PNG of detailResolution² pixels; false (and a logged error) if it cannot.
bool WriteTerrainTopView(const engine::TerrainData& data, const std::string& path);

}  // namespace firedemo
