#pragma once
// TerrainLayer: one texture layer of a terrain (its alphamap has one weight per layer).
#include <string>

#include "../engine/Math.h"

namespace engine {

struct TerrainLayer {
    std::string name;
    /// The colour the layer shows where its weight is 1 (renderer, top-view images).
    Color color{0.5f, 0.5f, 0.5f, 1};
};

}  // namespace engine
