#pragma once
// TerrainGeometry: what the renderer makes of a terrain's maps, on the CPU: the height-field
// surface (triangulated as the collider is), the colour map blended from the texture weights,
// and grass blades from the detail layers grouped in square chunks for culling. Positions are
// terrain-local (the corner at the origin).
#include <cstdint>
#include <vector>

#include "../engine/Math.h"

namespace engine {

class TerrainData;

struct TerrainVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;  // 0..1 over the terrain's size: x, z
};

struct GrassVertex {
    Vector3 position;
    /// Blade colour; alpha carries how far the vertex sways (0 at the root, 255 at the tip).
    std::uint8_t rgba[4];
};

/// One square of the surface with its triangles at three detail levels (every sample, every
/// second, every fourth), each a range of the index list, its skirt included: a strip hanging
/// below its edges that hides the seams between neighbours drawn at different levels.
struct TerrainChunk {
    static constexpr int kLevels = 3;
    struct Range {
        int first = 0;  // index of the first index
        int count = 0;
    };
    Range levels[kLevels];
    Vector3 centre{0, 0, 0};
    float radius = 0;
};

/// The blades of one square of detail cells: vertices [first, first + count); the first
/// thinned[0] of them hold one blade per cell and the first thinned[1] up to two, so a prefix
/// thins the grass evenly for a distant look.
struct GrassChunk {
    int first = 0;
    int count = 0;
    int thinned[2] = {0, 0};
    Vector3 centre{0, 0, 0};
    float radius = 0;
};

class TerrainGeometry {
public:
    /// One vertex per height sample (then the skirts' lowered copies of the chunk edges); two
    /// triangles per quad, split from (x, z) to (x + 1, z + 1), counter-clockwise seen from
    /// above. Chunks are chunkQuads x chunkQuads sample quads; level 0 of all chunks together is
    /// the full-resolution surface.
    static void BuildSurface(const TerrainData& data, std::vector<TerrainVertex>& vertices,
                             std::vector<std::uint32_t>& indices, std::vector<TerrainChunk>& chunks,
                             int chunkQuads = 16);
    /// alphamapResolution² RGBA texels, row 0 at z = 0: each layer's colour by its weight
    /// (weights are normalised; a cell without weight shows layer 0).
    static void BuildColorMap(const TerrainData& data, std::vector<std::uint8_t>& rgba);
    /// The blended colour of one alphamap cell.
    static Color CellColor(const TerrainData& data, int row, int column);
    /// Up to three blades per detail cell with a density above 0 (more for denser cells),
    /// grouped in chunks of chunkCells x chunkCells cells.
    static void BuildGrass(const TerrainData& data, std::vector<GrassVertex>& vertices,
                           std::vector<GrassChunk>& chunks, int chunkCells = 16);
    /// Blades a cell of this density gets (0 for none).
    static int BladesFor(int density);
};

}  // namespace engine
