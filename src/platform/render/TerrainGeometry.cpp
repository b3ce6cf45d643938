/*
 * Turns a terrain's height, weight and detail maps into vertex, index and texel arrays without
 * touching GL. BuildSurface lays out one shared vertex grid and then writes index ranges per chunk
 * and detail level; BuildColorMap asks CellColor for each texel; BuildGrass scatters blades whose
 * number per cell comes from BladesFor. The output vectors are emptied or overwritten on entry, so
 * callers can reuse them. Chunk centres and radii are terrain-local, so the terrain's position has
 * to be added before culling.
 */
#include "TerrainGeometry.h"

#include <algorithm>
#include <cmath>

#include "../terrain/TerrainData.h"

namespace engine {

namespace {

/// A well-mixed hash of a few integers to 0..1 (grass jitter; never the simulation's random).
float Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Each input has its own odd multiplier, so swapping row and column gives a different value.
    std::uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ c * 0xcb1ab31fu ^ d * 0x165667b1u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // Only 24 bits are kept because a float holds them exactly; the largest result is 0xFFFFFF /
    // 0x1000000, just below 1.
    return float(h & 0xFFFFFFu) / float(0x1000000u);
}

std::uint8_t Channel(float v) {
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps values outside 0..1
    // from being converted out of range.
    return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

void TerrainGeometry::BuildSurface(const TerrainData& data, std::vector<TerrainVertex>& vertices,
                                   std::vector<std::uint32_t>& indices,
                                   std::vector<TerrainChunk>& chunks, int chunkQuads) {
    vertices.clear();
    indices.clear();
    chunks.clear();
    const int res = data.heightmapResolution();
    // One sample spans no quad, and res - 1 would be a zero divisor below. The outputs are already
    // cleared, so the caller gets an empty surface.
    if (res < 2)
        return;
    chunkQuads = std::max(chunkQuads, 1);
    const Vector3 size = data.size();
    const float dx = size.x / float(res - 1);
    const float dz = size.z / float(res - 1);
    vertices.reserve(std::size_t(res) * std::size_t(res));
    for (int z = 0; z < res; ++z) {
        for (int x = 0; x < res; ++x) {
            const float h = data.GetHeight(x, z);
            // Central differences (one-sided at the edges: GetHeight clamps).
            const float hx = (data.GetHeight(x + 1, z) - data.GetHeight(x - 1, z)) /
                             (float(std::min(x + 1, res - 1) - std::max(x - 1, 0)) * dx);
            const float hz = (data.GetHeight(x, z + 1) - data.GetHeight(x, z - 1)) /
                             (float(std::min(z + 1, res - 1) - std::max(z - 1, 0)) * dz);
            TerrainVertex v;
            v.position = {float(x) * dx, h, float(z) * dz};
            // A surface y = h(x, z) has the normal (-dh/dx, 1, -dh/dz) before scaling. A slope of
            // 1 along x gives about (-0.71, 0.71, 0), which leans downhill.
            v.normal = glm::normalize(Vector3(-hx, 1.0f, -hz));
            v.uv = {float(x) / float(res - 1), float(z) / float(res - 1)};
            vertices.push_back(v);
        }
    }
    // Lowered copies of the vertices on chunk edges, made on first use.
    const float skirt = std::max(0.5f, 0.05f * size.y);
    // Maps a grid vertex to its lowered copy, with -1 for none yet. It is sized before any copy is
    // added, so only grid indices may be passed to below. One map serves the whole terrain, so
    // neighbouring chunks and all levels share copies.
    std::vector<std::int32_t> lowered(vertices.size(), -1);
    const auto sample = [&](int x, int z) { return std::uint32_t(z * res + x); };
    const auto below = [&](std::uint32_t top) {
        if (lowered[top] < 0) {
            // Taken by value, because push_back may reallocate the vector. Normal and uv stay
            // those of the edge, so the skirt is coloured like the ground above it.
            TerrainVertex v = vertices[top];
            v.position.y -= skirt;
            lowered[top] = std::int32_t(vertices.size());
            vertices.push_back(v);
        }
        return std::uint32_t(lowered[top]);
    };
    /// Sample coordinates from `from` to `to` every `step`, `to` always included.
    const auto steps = [](int from, int to, int step) {
        // From 0 to 16 by 4 this gives 0, 4, 8, 12, 16; from 0 to 5 by 4 it gives 0, 4, 5. A chunk
        // cut short thus ends in a narrower quad but still reaches its border.
        std::vector<int> at;
        for (int v = from; v < to; v += step)
            at.push_back(v);
        at.push_back(to);
        return at;
    };

    const int quads = res - 1;
    for (int z0 = 0; z0 < quads; z0 += chunkQuads) {
        for (int x0 = 0; x0 < quads; x0 += chunkQuads) {
            // Both ends are sample positions, and adjacent chunks share the samples on their
            // common border. With 33 samples and chunkQuads 16 there are 32 quads, so the first
            // chunk runs from 0 to 16 and the second from 16 to 32.
            const int x1 = std::min(x0 + chunkQuads, quads);
            const int z1 = std::min(z0 + chunkQuads, quads);
            TerrainChunk chunk;
            float low = 1e30f, high = -1e30f;
            for (int z = z0; z <= z1; ++z) {
                for (int x = x0; x <= x1; ++x) {
                    // Every sample counts here, not just those a coarse level uses, so one
                    // bounding sphere serves all levels.
                    low = std::min(low, vertices[sample(x, z)].position.y);
                    high = std::max(high, vertices[sample(x, z)].position.y);
                }
            }
            for (int level = 0; level < TerrainChunk::kLevels; ++level) {
                const int step = 1 << level;
                const std::vector<int> xs = steps(x0, x1, step);
                const std::vector<int> zs = steps(z0, z1, step);
                TerrainChunk::Range& range = chunk.levels[level];
                // Measured in indices, not triangles. Surface and skirt are appended back to back,
                // so a single draw call covers both.
                range.first = int(indices.size());
                for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
                    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                        const std::uint32_t a = sample(xs[i], zs[j]);          // (x, z)
                        const std::uint32_t b = sample(xs[i + 1], zs[j]);      // (x + 1, z)
                        const std::uint32_t d = sample(xs[i], zs[j + 1]);      // (x, z + 1)
                        const std::uint32_t c = sample(xs[i + 1], zs[j + 1]);  // (x + 1, z + 1)
                        // On a unit quad the edges a to d = (0, 0, 1) and a to c = (1, 0, 1) have
                        // the cross product (0, 1, 0), so the front side faces up. Another order
                        // would turn triangles over.
                        indices.insert(indices.end(), {a, d, c, a, c, b});
                    }
                }
                // The skirt: each edge segment and its lowered copy (drawn from both sides).
                const auto hang = [&](std::uint32_t p, std::uint32_t q) {
                    // Both copies must exist before their indices are written. Only vertices can
                    // grow here, and p and q are indices, so they stay valid.
                    const std::uint32_t pl = below(p), ql = below(q);
                    indices.insert(indices.end(), {p, pl, ql, p, ql, q});
                };
                for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                    hang(sample(xs[i], z0), sample(xs[i + 1], z0));
                    hang(sample(xs[i + 1], z1), sample(xs[i], z1));
                }
                for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
                    hang(sample(x1, zs[j]), sample(x1, zs[j + 1]));
                    hang(sample(x0, zs[j + 1]), sample(x0, zs[j]));
                }
                range.count = int(indices.size()) - range.first;
            }
            // The box reaches down by the skirt's depth, so the sphere also holds the hanging
            // strip and a chunk is not culled while its skirt is in view.
            const Vector3 lo(float(x0) * dx, low - skirt, float(z0) * dz);
            const Vector3 hi(float(x1) * dx, high, float(z1) * dz);
            chunk.centre = (lo + hi) * 0.5f;
            chunk.radius = glm::length(hi - lo) * 0.5f;
            chunks.push_back(chunk);
        }
    }
}

// The result is a weighted mean: weights 0.6 and 0.2 total 0.8, so the two colours count 0.75 and
// 0.25. Negative weights count as 0, and a layer with no plane in the map is left out. With no
// layers at all the cell is mid grey.
Color TerrainGeometry::CellColor(const TerrainData& data, int row, int column) {
    const auto& layers = data.terrainLayers();
    if (layers.empty())
        return {0.5f, 0.5f, 0.5f, 1};
    const AlphaMap& map = data.alphamap();
    Vector3 sum(0);
    float total = 0;
    for (int l = 0; l < int(layers.size()) && l < map.layers(); ++l) {
        const float w = std::max(map(row, column, l), 0.0f);
        sum += Vector3(layers[std::size_t(l)].color) * w;
        total += w;
    }
    if (total <= 1e-6f)
        return Color(Vector3(layers.front().color), 1);
    return Color(sum / total, 1);
}

void TerrainGeometry::BuildColorMap(const TerrainData& data, std::vector<std::uint8_t>& rgba) {
    const int res = data.alphamapResolution();
    // Sized and zeroed before the early return: an empty alphamap with a positive resolution
    // leaves transparent black texels, and a resolution of 0 or less leaves an empty vector.
    rgba.assign(std::size_t(std::max(res, 0)) * std::size_t(std::max(res, 0)) * 4, 0);
    if (res <= 0 || data.alphamap().empty())
        return;
    std::size_t i = 0;
    for (int row = 0; row < res; ++row) {
        for (int column = 0; column < res; ++column) {
            const Color c = CellColor(data, row, column);
            rgba[i++] = Channel(c.r);
            rgba[i++] = Channel(c.g);
            rgba[i++] = Channel(c.b);
            rgba[i++] = 255;
        }
    }
}

int TerrainGeometry::BladesFor(int density) {
    if (density <= 0)
        return 0;
    // Integer division: densities 1 and 2 give one blade, 3 to 5 give two, 6 and above give three.
    // The cap of 3 has to match the number of ranks BuildGrass loops over.
    return std::min(1 + density / 3, 3);
}

void TerrainGeometry::BuildGrass(const TerrainData& data, std::vector<GrassVertex>& vertices,
                                 std::vector<GrassChunk>& chunks, int chunkCells) {
    vertices.clear();
    chunks.clear();
    const int res = data.detailResolution();
    if (res <= 0 || data.detailLayerCount() == 0)
        return;
    chunkCells = std::max(chunkCells, 1);
    const Vector3 size = data.size();
    const float cellX = size.x / float(res);
    const float cellZ = size.z / float(res);
    const auto& prototypes = data.detailPrototypes();

    for (int chunkRow = 0; chunkRow < res; chunkRow += chunkCells) {
        for (int chunkColumn = 0; chunkColumn < res; chunkColumn += chunkCells) {
            GrassChunk chunk;
            chunk.first = int(vertices.size());
            float lowest = 1e30f;
            float highest = -1e30f;
            // Rank r holds the r-th blade of every cell, so a prefix is an even thinning.
            for (int rank = 0; rank < 3; ++rank) {
                for (int layer = 0; layer < data.detailLayerCount(); ++layer) {
                    const DetailMap* map = data.detailLayer(layer);
                    // A missing layer is skipped, but the others keep their own index and so their
                    // colour and jitter.
                    if (map == nullptr)
                        continue;
                    const Color base = layer < int(prototypes.size())
                                           ? prototypes[std::size_t(layer)].color
                                           : Color(0.3f, 0.6f, 0.2f, 1);
                    // Dark details (burnt stubble) stand low.
                    const float luminance = 0.3f * base.r + 0.59f * base.g + 0.11f * base.b;
                    const float stature = luminance < 0.2f ? 0.4f : 1.0f;
                    // The last chunk can run past the grid and a map can be smaller than the
                    // detail resolution, so the tighter limit applies.
                    const int rowEnd = std::min(chunkRow + chunkCells, std::min(res, map->rows()));
                    const int columnEnd =
                        std::min(chunkColumn + chunkCells, std::min(res, map->columns()));
                    for (int row = chunkRow; row < rowEnd; ++row) {
                        for (int column = chunkColumn; column < columnEnd; ++column) {
                            const int density = (*map)(row, column);
                            // A cell of density 4 gets two blades: it passes at ranks 0 and 1 and
                            // is skipped at rank 2.
                            if (rank >= BladesFor(density))
                                continue;
                            // The value depends only on cell, layer, rank and salt, so a rebuild
                            // puts each blade back where it was. Using layer * 3 + rank keeps the
                            // pairs apart, since rank stays below 3. Each property below needs its
                            // own salt, or it would vary in step with another.
                            const auto key = [&](std::uint32_t salt) {
                                return Hash(std::uint32_t(row), std::uint32_t(column),
                                            std::uint32_t(layer * 3 + rank), salt);
                            };
                            const float x = (float(column) + key(1)) * cellX;
                            const float z = (float(row) + key(2)) * cellZ;
                            const float y = data.GetInterpolatedHeight(x / size.x, z / size.z);
                            // Density 4 with key(3) = 0.5 gives (0.28 + 0.14) * (0.7 + 0.3) = 0.42
                            // before stature. Above density 10 blades grow no taller.
                            const float height = stature *
                                                 (0.28f + 0.035f * float(std::min(density, 10))) *
                                                 (0.7f + 0.6f * key(3));
                            const float width = 0.07f + 0.05f * key(4);
                            const float angle = key(5) * 6.2831853f;
                            const Vector3 across(std::cos(angle) * width, 0,
                                                 std::sin(angle) * width);
                            // 1.57 is about a quarter turn, so the blade leans at right angles to
                            // its width, by at most 0.15 of its height to either side.
                            const Vector3 lean(
                                std::cos(angle + 1.57f) * height * 0.3f * (key(6) - 0.5f), 0,
                                std::sin(angle + 1.57f) * height * 0.3f * (key(6) - 0.5f));
                            const float shade = 0.75f + 0.45f * key(7);
                            const Color root = base * (shade * 0.6f);
                            const Color tip = glm::min(
                                base * (shade * 1.2f) + Color(0.05f, 0.06f, 0.0f, 0), Color(1));
                            const Vector3 at(x, y, z);
                            const auto put = [&](const Vector3& p, const Color& c, float sway) {
                                vertices.push_back(
                                    {p, {Channel(c.r), Channel(c.g), Channel(c.b), Channel(sway)}});
                            };
                            // One triangle is one blade, so vertex counts are multiples of 3 and
                            // DrawGrass can divide by 3 to count blades.
                            put(at - across, root, 0);
                            put(at + across, root, 0);
                            put(at + lean + Vector3(0, height, 0), tip, 1);
                            lowest = std::min(lowest, y);
                            highest = std::max(highest, y + height);
                        }
                    }
                }
                // With one layer of 100 cells at density 6 the thinned counts are 300 and 600
                // vertices, and the full count is 900.
                if (rank < 2)
                    chunk.thinned[rank] = int(vertices.size()) - chunk.first;
            }
            chunk.count = int(vertices.size()) - chunk.first;
            // An empty chunk is dropped; its lowest and highest still hold their starting values
            // and would give a meaningless sphere.
            if (chunk.count == 0)
                continue;
            const float halfX = 0.5f * float(chunkCells) * cellX;
            const float halfZ = 0.5f * float(chunkCells) * cellZ;
            chunk.centre = {float(chunkColumn) * cellX + halfX, 0.5f * (lowest + highest),
                            float(chunkRow) * cellZ + halfZ};
            // Half extents of a full chunk square are used even when the grid ends inside it,
            // which only makes the sphere larger.
            chunk.radius = glm::length(Vector3(halfX, 0.5f * (highest - lowest), halfZ));
            chunks.push_back(chunk);
        }
    }
}

}  // namespace engine
