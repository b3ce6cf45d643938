#pragma once
// TerrainGenerator: builds a terrain's maps from a seed and a few settings, so scene files
// describe a terrain in a few lines instead of shipping its maps. The same settings give the
// same maps on every machine.
#include <string>
#include <vector>

#include "../engine/Math.h"
#include "TerrainData.h"

namespace engine {

class FieldVisitor;

/// Where the generator paints a texture layer; a later layer that applies wins over earlier ones.
enum class TerrainCoverage {
    Base = 0,     // everywhere (the first such layer is the ground colour)
    Patches = 1,  // where the layer's own noise field is above its threshold
    Steep = 2,    // where the slope is steeper than the threshold, in degrees
    None = 3,     // never painted (painted later by game code, e.g. scorch marks)
};

struct TerrainLayerSettings {
    std::string name;
    Color color{0.5f, 0.5f, 0.5f, 1};
    TerrainCoverage coverage = TerrainCoverage::Base;
    /// Patches: world units per noise feature.
    float scale = 24;
    /// Patches: noise level in 0..1 above which the layer covers; Steep: slope in degrees.
    float threshold = 0.6f;
    void Fields(FieldVisitor& visitor);
};

struct DetailLayerSettings {
    std::string name;
    Color color{0.3f, 0.6f, 0.2f, 1};
    /// Largest density painted; the noise thins it down to about half in places.
    int density = 0;
    /// Texture layers it grows on (where that layer has the largest weight).
    std::vector<int> growsOn;
    void Fields(FieldVisitor& visitor);
};

struct TerrainGeneratorSettings {
    int seed = 1;
    /// x and z: extents in world units; y: the height range the heights are kept in.
    Vector3 size{128, 20, 128};
    /// Height samples per side (one unit apart when it is size.x + 1).
    int heightmapResolution = 129;
    /// Detail cells per side.
    int detailResolution = 256;
    /// Texture-weight cells per side.
    int alphamapResolution = 128;
    /// World units between the lowest and the highest point of the hills.
    float hillHeight = 6;
    /// World units across one hill.
    float hillScale = 48;
    int octaves = 3;
    std::vector<TerrainLayerSettings> layers;
    std::vector<DetailLayerSettings> details;
    void Fields(FieldVisitor& visitor);
};

/// The maps the settings describe (deterministic for a seed).
TerrainData GenerateTerrainData(const TerrainGeneratorSettings& settings);

/// Smooth value noise in 0..1 at (x, z) for a seed: the generator's building block.
float TerrainNoise(int seed, float x, float z);

}  // namespace engine
