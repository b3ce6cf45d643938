/*
 * Stores a terrain's heights, detail layers and texture weights, each at its own resolution. A
 * layout call sets the resolution and layer list of the detail or weight maps and resets their
 * cells; block reads and writes then work within that layout, clipping whatever falls outside.
 * Height reads clamp to the edge instead. Successful changes to the maps raise a counter per kind
 * of map, which lets a reader notice new content without comparing it.
 */
#include "TerrainData.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TerrainData::setSize(const Vector3& size) {
    size_ = size;
}

void TerrainData::SetHeights(int resolution, std::vector<float> heights) {
    heightmapResolution_ = std::max(resolution, 0);
    // Keeps the buffer at exactly resolution² samples, which the index arithmetic in GetHeight
    // relies on: resolution 3 gives 9, so 7 samples gain two zeros and 12 lose the last three.
    heights.resize(static_cast<std::size_t>(heightmapResolution_) *
                       static_cast<std::size_t>(heightmapResolution_),
                   0.0f);
    heights_ = std::move(heights);
    ++heightWrites_;
}

float TerrainData::GetHeight(int x, int z) const {
    if (heightmapResolution_ <= 0)
        return 0;
    x = std::clamp(x, 0, heightmapResolution_ - 1);
    z = std::clamp(z, 0, heightmapResolution_ - 1);
    return heights_[static_cast<std::size_t>(z) * static_cast<std::size_t>(heightmapResolution_) +
                    static_cast<std::size_t>(x)];
}

float TerrainData::GetInterpolatedHeight(float normalizedX, float normalizedZ) const {
    if (heightmapResolution_ <= 0)
        return 0;
    // A single sample has no quad around it, and the cell index below would come out as -1.
    if (heightmapResolution_ == 1)
        return heights_[0];
    const float cells = static_cast<float>(heightmapResolution_ - 1);
    const float gx = std::clamp(normalizedX, 0.0f, 1.0f) * cells;
    const float gz = std::clamp(normalizedZ, 0.0f, 1.0f) * cells;
    // Stops at the last quad so that the far edge still has a right-hand neighbour: with
    // resolution 5 and position 1, gx is 4, x0 is 3 and fx is 1, which yields the edge sample
    // itself.
    const int x0 = std::min(static_cast<int>(gx), heightmapResolution_ - 2);
    const int z0 = std::min(static_cast<int>(gz), heightmapResolution_ - 2);
    const float fx = gx - static_cast<float>(x0);
    const float fz = gz - static_cast<float>(z0);
    // In these names the first digit is the step in x and the second the step in z.
    const float h00 = GetHeight(x0, z0);
    const float h10 = GetHeight(x0 + 1, z0);
    const float h01 = GetHeight(x0, z0 + 1);
    const float h11 = GetHeight(x0 + 1, z0 + 1);
    // The quad is split along the diagonal from (x, z) to (x + 1, z + 1), as the collider is.
    if (fx >= fz)
        return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
    // This triangle goes along z first, then x. On the diagonal, where fx equals fz, both formulas
    // reduce to h00 + (h11 - h00) * fx, so the surface has no step there.
    return h00 + (h01 - h00) * fz + (h11 - h01) * fx;
}

float TerrainData::minHeight() const {
    if (heights_.empty())
        return 0;
    return *std::min_element(heights_.begin(), heights_.end());
}

float TerrainData::maxHeight() const {
    if (heights_.empty())
        return 0;
    return *std::max_element(heights_.begin(), heights_.end());
}

void TerrainData::SetDetailLayout(int resolution, std::vector<DetailPrototype> prototypes) {
    detailResolution_ = std::max(resolution, 0);
    detailPrototypes_ = std::move(prototypes);
    // One zeroed square map per prototype keeps the layer index and the prototype index the same.
    detailLayers_.assign(detailPrototypes_.size(), DetailMap(detailResolution_, detailResolution_));
    ++detailWrites_;
}

DetailMap TerrainData::GetDetailLayer(int xBase, int yBase, int width, int height,
                                      int layer) const {
    if (layer < 0 || layer >= detailLayerCount())
        return {};
    const DetailMap& source = detailLayers_[static_cast<std::size_t>(layer)];
    // A negative width or height gives an empty block, and the loops then do nothing.
    DetailMap out(height, width);
    for (int r = 0; r < out.rows(); ++r) {
        // Only the overlap is copied: with yBase -2, block rows 0 and 1 stay 0 and block row 2
        // reads layer row 0.
        const int sr = yBase + r;
        if (sr < 0 || sr >= source.rows())
            continue;
        for (int c = 0; c < out.columns(); ++c) {
            const int sc = xBase + c;
            if (sc < 0 || sc >= source.columns())
                continue;
            out(r, c) = source(sr, sc);
        }
    }
    return out;
}

bool TerrainData::SetDetailLayer(int xBase, int yBase, int layer, const DetailMap& map) {
    if (layer < 0 || layer >= detailLayerCount())
        return false;
    DetailMap& target = detailLayers_[static_cast<std::size_t>(layer)];
    for (int r = 0; r < map.rows(); ++r) {
        const int tr = yBase + r;
        if (tr < 0 || tr >= target.rows())
            continue;
        for (int c = 0; c < map.columns(); ++c) {
            const int tc = xBase + c;
            if (tc < 0 || tc >= target.columns())
                continue;
            target(tr, tc) = map(r, c);
        }
    }
    // Counted once per call, not per cell, and even when the whole block fell outside the layer.
    ++detailWrites_;
    return true;
}

const DetailMap* TerrainData::detailLayer(int layer) const {
    if (layer < 0 || layer >= detailLayerCount())
        return nullptr;
    // The pointer leads into the layer list, so do not hold it across SetDetailLayout, which
    // rebuilds that list.
    return &detailLayers_[static_cast<std::size_t>(layer)];
}

void TerrainData::SetAlphamapLayout(int resolution, std::vector<TerrainLayer> layers) {
    alphamapResolution_ = std::max(resolution, 0);
    terrainLayers_ = std::move(layers);
    // The layer list must be stored before this, because alphamapLayers() takes its count from it.
    alphamap_ = AlphaMap(alphamapResolution_, alphamapResolution_, alphamapLayers());
    // Without texture layers there is no layer 0 to index.
    if (alphamapLayers() > 0) {
        for (int r = 0; r < alphamap_.rows(); ++r) {
            for (int c = 0; c < alphamap_.columns(); ++c)
                alphamap_(r, c, 0) = 1;
        }
    }
    ++alphamapWrites_;
}

AlphaMap TerrainData::GetAlphamaps(int x, int y, int width, int height) const {
    AlphaMap out(height, width, alphamapLayers());
    for (int r = 0; r < out.rows(); ++r) {
        const int sr = y + r;
        if (sr < 0 || sr >= alphamap_.rows())
            continue;
        for (int c = 0; c < out.columns(); ++c) {
            const int sc = x + c;
            if (sc < 0 || sc >= alphamap_.columns())
                continue;
            for (int k = 0; k < out.layers(); ++k)
                out(r, c, k) = alphamap_(sr, sc, k);
        }
    }
    return out;
}

bool TerrainData::SetAlphamaps(int x, int y, const AlphaMap& map) {
    // The copy below uses one layer index for both maps, so a differing count is refused before
    // anything is written.
    if (map.layers() != alphamapLayers())
        return false;
    for (int r = 0; r < map.rows(); ++r) {
        const int tr = y + r;
        if (tr < 0 || tr >= alphamap_.rows())
            continue;
        for (int c = 0; c < map.columns(); ++c) {
            const int tc = x + c;
            if (tc < 0 || tc >= alphamap_.columns())
                continue;
            for (int k = 0; k < map.layers(); ++k)
                alphamap_(tr, tc, k) = map(r, c, k);
        }
    }
    ++alphamapWrites_;
    return true;
}

}  // namespace engine
