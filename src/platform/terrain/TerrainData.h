#pragma once
// TerrainData: the maps of a height-field terrain: heights, detail (grass) layers and texture
// weights (the alphamap). Positions here are terrain-local: (0, 0) is the terrain's corner and
// the maps span its size along x (columns) and z (rows).
#include <cstdint>
#include <span>
#include <vector>

#include "../engine/Math.h"
#include "AlphaMap.h"
#include "DetailMap.h"
#include "DetailPrototype.h"
#include "TerrainLayer.h"

namespace engine {

class TerrainData {
public:
    /// World size: x and z are the extents, y the largest height the heights may reach.
    Vector3 size() const { return size_; }
    void setSize(const Vector3& size);

    // Heights: resolution x resolution samples spanning the size, row-major [z][x], in world
    // units above the terrain's base.
    int heightmapResolution() const { return heightmapResolution_; }
    /// Replaces the heights; `heights` holds resolution² samples (fewer are padded with 0).
    void SetHeights(int resolution, std::vector<float> heights);
    std::span<const float> heights() const { return heights_; }
    /// The sample at (x, z), clamped to the grid.
    float GetHeight(int x, int z) const;
    /// Height at a normalised position (0..1 over the size on both axes, clamped), on the two
    /// triangles of each sample quad split from (x, z) to (x + 1, z + 1), as the collider is.
    float GetInterpolatedHeight(float normalizedX, float normalizedZ) const;
    float minHeight() const;
    float maxHeight() const;

    // Detail layers: detailResolution x detailResolution densities per layer.
    int detailResolution() const { return detailResolution_; }
    int detailWidth() const { return detailResolution_; }
    int detailHeight() const { return detailResolution_; }
    /// Sets the resolution and the layers (one per prototype); every density becomes 0.
    void SetDetailLayout(int resolution, std::vector<DetailPrototype> prototypes);
    const std::vector<DetailPrototype>& detailPrototypes() const { return detailPrototypes_; }
    int detailLayerCount() const { return static_cast<int>(detailLayers_.size()); }
    /// The width x height block of layer `layer` whose first column is xBase and first row
    /// yBase; cells outside the layer read as 0. An unknown layer gives an empty map.
    DetailMap GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const;
    /// Writes `map` into layer `layer` with its first cell at column xBase, row yBase; cells
    /// falling outside the layer are dropped. False for an unknown layer.
    bool SetDetailLayer(int xBase, int yBase, int layer, const DetailMap& map);
    /// Direct read of one layer (renderer, images).
    const DetailMap* detailLayer(int layer) const;

    // Texture weights: alphamapResolution x alphamapResolution cells, one weight per layer.
    int alphamapResolution() const { return alphamapResolution_; }
    int alphamapWidth() const { return alphamapResolution_; }
    int alphamapHeight() const { return alphamapResolution_; }
    int alphamapLayers() const { return static_cast<int>(terrainLayers_.size()); }
    /// Sets the resolution and the texture layers; layer 0 gets weight 1 everywhere.
    void SetAlphamapLayout(int resolution, std::vector<TerrainLayer> layers);
    const std::vector<TerrainLayer>& terrainLayers() const { return terrainLayers_; }
    /// The width x height block of weights starting at column x, row y; cells outside read 0.
    AlphaMap GetAlphamaps(int x, int y, int width, int height) const;
    /// Writes `map` with its first cell at column x, row y; cells outside are dropped. False
    /// when the layer counts differ.
    bool SetAlphamaps(int x, int y, const AlphaMap& map);
    const AlphaMap& alphamap() const { return alphamap_; }

    /// Count of writes so far: the renderer re-uploads on change, tests check the throttling.
    std::uint64_t detailWriteCount() const { return detailWrites_; }
    std::uint64_t alphamapWriteCount() const { return alphamapWrites_; }
    std::uint64_t heightWriteCount() const { return heightWrites_; }

private:
    Vector3 size_{128, 20, 128};
    int heightmapResolution_ = 0;
    std::vector<float> heights_;
    int detailResolution_ = 0;
    std::vector<DetailPrototype> detailPrototypes_;
    std::vector<DetailMap> detailLayers_;
    int alphamapResolution_ = 0;
    std::vector<TerrainLayer> terrainLayers_;
    AlphaMap alphamap_;
    std::uint64_t detailWrites_ = 0;
    std::uint64_t alphamapWrites_ = 0;
    std::uint64_t heightWrites_ = 0;
};

}  // namespace engine
