/*
 * Builds a terrain's maps from its settings, using hashed lattice noise so that equal settings
 * repeat the same result without stored tables. The steps depend on each other: heights come
 * first, texture rules then read slopes from those heights, and detail layers grow according to
 * the texture layer chosen for each cell. That choice is kept in a side array as well as in the
 * weights, which saves the detail step from searching for the strongest layer. The Fields methods
 * expose the settings to a visitor.
 */
#include "TerrainGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "../assets/FieldVisitor.h"

namespace engine {

void TerrainLayerSettings::Fields(FieldVisitor& v) {
    v.Field("name", name, {"texture layer name"});
    v.Field("color", color, {"colour where the layer's weight is 1", "RGBA 0..1"});
    v.Field("coverage", coverage, {"Base 0, Patches 1, Steep 2, None 3"});
    v.Field("scale", scale, {"Patches: size of one noise feature", "world units"});
    v.Field("threshold", threshold,
            {"Patches: noise level above which the layer covers; Steep: slope", "0..1 or degrees"});
}

void DetailLayerSettings::Fields(FieldVisitor& v) {
    v.Field("name", name, {"detail (grass) layer name"});
    v.Field("color", color, {"blade colour", "RGBA 0..1"});
    v.Field("density", density, {"largest density painted", "blades per detail cell"});
    // Holds indices into the texture layers; a detail with an empty list grows nowhere.
    v.Field("growsOn", growsOn, {"texture layers this detail grows on"});
}

void TerrainGeneratorSettings::Fields(FieldVisitor& v) {
    v.Field("seed", seed, {"seed of the height and patch noise"});
    v.Field("size", size, {"extents (x, z) and height range (y)", "world units"});
    v.Field("heightmapResolution", heightmapResolution, {"height samples per side"});
    v.Field("detailResolution", detailResolution, {"detail cells per side"});
    v.Field("alphamapResolution", alphamapResolution, {"texture-weight cells per side"});
    v.Field("hillHeight", hillHeight,
            {"height between the lowest and highest point", "world units"});
    v.Field("hillScale", hillScale, {"width of one hill", "world units"});
    v.Field("octaves", octaves, {"noise octaves of the hills"});
    v.Field("layers", layers, {"texture layers in layer order"});
    v.Field("details", details, {"detail layers in layer order"});
}

namespace {

std::uint32_t Hash(int seed, int x, int z) {
    // Unsigned arithmetic lets negative coordinates and large products wrap in a defined way.
    std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    // Rotating before z is mixed in spreads the bits of seed and x to other positions.
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(z) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float Lattice(int seed, int x, int z) {
    // Keeps the upper 24 bits, which a float holds exactly, and divides by 2^24 - 1, so the result
    // spans 0 to 1 with both ends included.
    return static_cast<float>(Hash(seed, x, z) >> 8) / 16777215.0f;
}

float Smooth(float t) {
    // The curve is flat at 0 and 1, so neighbouring noise cells join without a crease; t = 0.25
    // becomes 0.0625 * 2.5 = 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

float Fbm(int seed, float x, float z, int octaves) {
    float sum = 0, amplitude = 1, total = 0, frequency = 1;
    // At least one octave runs even for a zero or negative count, so total is never 0 in the
    // division below.
    for (int o = 0; o < std::max(octaves, 1); ++o) {
        // The seed shift gives each octave its own lattice, so they do not all repeat one pattern
        // at different sizes.
        sum += amplitude * TerrainNoise(seed + o * 7919, x * frequency, z * frequency);
        total += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // Dividing by the summed amplitudes keeps the result within 0..1: three octaves add up to 1 +
    // 0.5 + 0.25 = 1.75.
    return sum / total;
}

}  // namespace

float TerrainNoise(int seed, float x, float z) {
    // Floor, unlike a plain cast, also rounds down below zero: x = -0.25 gives cell -1 and
    // fraction 0.75, so the pattern continues across 0.
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    const float tx = Smooth(x - fx), tz = Smooth(z - fz);
    const float a = Lattice(seed, ix, iz), b = Lattice(seed, ix + 1, iz);
    const float c = Lattice(seed, ix, iz + 1), d = Lattice(seed, ix + 1, iz + 1);
    // Blends the cell's corners along x on both z edges, then between those two results along z.
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * tz;
}

TerrainData GenerateTerrainData(const TerrainGeneratorSettings& s) {
    TerrainData data;
    data.setSize(s.size);

    // Heights: fractal noise scaled into [0, hillHeight], clamped into the height range.
    const int hres = std::max(s.heightmapResolution, 2);
    std::vector<float> heights(static_cast<std::size_t>(hres) * static_cast<std::size_t>(hres));
    // The samples include both edges, so there is one gap fewer than samples; hres is at least 2,
    // which keeps the divisor above 0.
    const float stepX = s.size.x / static_cast<float>(hres - 1);
    const float stepZ = s.size.z / static_cast<float>(hres - 1);
    const float scale = std::max(s.hillScale, 0.001f);
    for (int z = 0; z < hres; ++z) {
        for (int x = 0; x < hres; ++x) {
            const float h = s.hillHeight * Fbm(s.seed, static_cast<float>(x) * stepX / scale,
                                               static_cast<float>(z) * stepZ / scale, s.octaves);
            // A noise value of 0.5 with hillHeight 30 gives 15, but a size.y of 12 cuts it to 12.
            // The inner max keeps the upper bound from falling below the lower one, which clamp
            // requires.
            heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(hres) +
                    static_cast<std::size_t>(x)] = std::clamp(h, 0.0f, std::max(s.size.y, 0.0f));
        }
    }
    data.SetHeights(hres, std::move(heights));

    // Texture weights: one layer at full weight per cell, the last applicable rule winning.
    std::vector<TerrainLayer> layers;
    for (const auto& l : s.layers)
        layers.push_back({l.name, l.color});
    data.SetAlphamapLayout(s.alphamapResolution, std::move(layers));
    const int ares = data.alphamapResolution();
    // Starts at 0 in every layer, so writing it over the whole alphamap also clears the full layer
    // 0 weight set by the layout call.
    AlphaMap weights(ares, ares, data.alphamapLayers());
    std::vector<int> dominant(static_cast<std::size_t>(ares) * static_cast<std::size_t>(ares), 0);
    if (data.alphamapLayers() > 0) {
        for (int r = 0; r < ares; ++r) {
            for (int c = 0; c < ares; ++c) {
                // Rules are evaluated at the cell's centre: 64 cells over 128 units put cell 0 at
                // x = 1.
                const float wx =
                    (static_cast<float>(c) + 0.5f) * s.size.x / static_cast<float>(ares);
                const float wz =
                    (static_cast<float>(r) + 0.5f) * s.size.z / static_cast<float>(ares);
                const float nx = wx / s.size.x, nz = wz / s.size.z;
                const float e = 0.5f;
                // Height difference between points half a unit to either side, so the divisor is
                // one world unit; the offset is scaled by the size because the lookup takes
                // normalised positions.
                const float dhdx = (data.GetInterpolatedHeight(nx + e / s.size.x, nz) -
                                    data.GetInterpolatedHeight(nx - e / s.size.x, nz)) /
                                   (2 * e);
                const float dhdz = (data.GetInterpolatedHeight(nx, nz + e / s.size.z) -
                                    data.GetInterpolatedHeight(nx, nz - e / s.size.z)) /
                                   (2 * e);
                // Converts the gradient to degrees, the unit of the Steep threshold; a rise of 1
                // per unit is 45.
                const float slope = std::atan(std::sqrt(dhdx * dhdx + dhdz * dhdz)) * 57.29578f;
                // Layer 0 is the fallback when no rule applies, whatever its own coverage is.
                int chosen = 0;
                for (int k = 0; k < static_cast<int>(s.layers.size()); ++k) {
                    const auto& rule = s.layers[static_cast<std::size_t>(k)];
                    bool applies = false;
                    switch (rule.coverage) {
                        case TerrainCoverage::Base:
                            applies = true;
                            break;
                        case TerrainCoverage::Patches: {
                            const float ps = std::max(rule.scale, 0.001f);
                            // Mixing the layer index into the seed gives each Patches layer its
                            // own pattern, apart from the hills.
                            applies =
                                Fbm(s.seed * 31 + k * 1013, wx / ps, wz / ps, 2) > rule.threshold;
                            break;
                        }
                        case TerrainCoverage::Steep:
                            applies = slope > rule.threshold;
                            break;
                        case TerrainCoverage::None:
                            // Such a layer gets no weight here unless it is layer 0, the fallback.
                            break;
                    }
                    // Going on through the list lets later layers cover earlier ones: if layers 0,
                    // 1 and 2 all apply, 2 is chosen.
                    if (applies)
                        chosen = k;
                }
                weights(r, c, chosen) = 1;
                dominant[static_cast<std::size_t>(r) * static_cast<std::size_t>(ares) +
                         static_cast<std::size_t>(c)] = chosen;
            }
        }
        data.SetAlphamaps(0, 0, weights);
    }

    // Detail layers: each grows where one of its texture layers dominates, thinned by noise.
    std::vector<DetailPrototype> prototypes;
    for (const auto& d : s.details)
        prototypes.push_back({d.name, d.color});
    data.SetDetailLayout(s.detailResolution, std::move(prototypes));
    const int dres = data.detailResolution();
    for (int layer = 0; layer < data.detailLayerCount(); ++layer) {
        const auto& rule = s.details[static_cast<std::size_t>(layer)];
        // A skipped layer keeps the zeros from SetDetailLayout; without texture-weight cells there
        // is no dominant layer to look up.
        if (rule.density <= 0 || ares <= 0)
            continue;
        DetailMap map(dres, dres);
        for (int r = 0; r < dres; ++r) {
            for (int c = 0; c < dres; ++c) {
                // Finds the texture cell under a detail cell when the grids differ: with 128
                // detail and 64 texture cells, row 101 maps to 101 * 64 / 128 = 50.
                const int ar = std::min(r * ares / dres, ares - 1);
                const int ac = std::min(c * ares / dres, ares - 1);
                const int under =
                    dominant[static_cast<std::size_t>(ar) * static_cast<std::size_t>(ares) +
                             static_cast<std::size_t>(ac)];
                if (std::find(rule.growsOn.begin(), rule.growsOn.end(), under) ==
                    rule.growsOn.end())
                    continue;
                // Steps of 0.37 put two or three detail cells in each noise cell, so density
                // changes gradually between neighbours.
                const float n =
                    TerrainNoise(s.seed * 17 + layer * 131, static_cast<float>(c) * 0.37f,
                                 static_cast<float>(r) * 0.37f);
                // The noise scales density between half and full: density 8 with n = 0.25 gives 8
                // * 0.625 = 5. A cell that passed the growsOn test gets at least 1.
                map(r, c) = std::max(1, static_cast<int>(std::lround(
                                            static_cast<float>(rule.density) * (0.5f + 0.5f * n))));
            }
        }
        data.SetDetailLayer(0, 0, layer, map);
    }
    return data;
}

}  // namespace engine
