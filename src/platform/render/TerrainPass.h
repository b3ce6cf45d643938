#pragma once
// TerrainPass: height-field terrains tinted by their texture weights, and their grass (private
// to the renderer). Each terrain's buffers and colour map are built once and refreshed only
// when its maps report writes (the fire's write-back), without new GL objects for colours.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "../engine/Ref.h"
#include "../terrain/Terrain.h"
#include "DrawCollector.h"
#include "Gl.h"
#include "LightingUniforms.h"
#include "RenderSettings.h"
#include "ShaderProgram.h"
#include "TerrainGeometry.h"
#include "ViewParams.h"

namespace engine {

class TerrainPass {
public:
    TerrainPass();
    void Destroy(bool contextAlive);

    /// Refreshes what changed and draws the surfaces the view sees.
    void DrawSurfaces(std::span<const TerrainDraw> terrains, const ViewParams& view,
                      const RenderSettings& settings);
    /// Grass near the camera (distant chunks thinned, far ones left out); returns blades drawn.
    int DrawGrass(std::span<const TerrainDraw> terrains, const ViewParams& view,
                  const RenderSettings& settings);
    /// Forgets terrains that are gone.
    void Prune();
    int drawCalls() const { return drawCalls_; }
    /// Surface triangles drawn since the counters were reset.
    int triangles() const { return triangles_; }
    /// Colour-map uploads so far (tests check the refresh on write-back).
    int colorUploads() const { return colorUploads_; }
    void ResetCounters() {
        drawCalls_ = 0;
        triangles_ = 0;
    }

private:
    struct Cached {
        GLuint vao = 0, vertices = 0, indices = 0, colors = 0;
        GLsizei indexCount = 0;
        int colorResolution = 0;
        GLuint grassVao = 0, grassVertices = 0;
        std::size_t grassCapacity = 0;  // vertices the grass buffer holds
        std::vector<GrassChunk> grassChunks;
        std::vector<TerrainChunk> chunks;
        std::uint64_t heightWrites = ~0ull, alphaWrites = ~0ull, detailWrites = ~0ull;
        const TerrainData* data = nullptr;
    };
    Cached& Refresh(Terrain& terrain);
    void Free(Cached& cached);

    ShaderProgram surface_;
    LightingUniforms surfaceLighting_;
    GLint surfaceViewProjection_ = -1, surfaceModel_ = -1, surfaceColors_ = -1, surfaceGrain_ = -1;
    GLuint grain_ = 0;  // the ground's grain, tiled
    ShaderProgram grass_;
    LightingUniforms grassLighting_;
    GLint grassViewProjection_ = -1, grassModel_ = -1, grassTime_ = -1;
    std::unordered_map<Ref<Terrain>, Cached> cache_;
    std::vector<TerrainVertex> vertexScratch_;
    std::vector<std::uint32_t> indexScratch_;
    std::vector<std::uint8_t> colorScratch_;
    std::vector<GrassVertex> grassScratch_;
    struct VisibleChunk {
        const GrassChunk* chunk;
        float distance;
    };
    std::vector<VisibleChunk> visible_;
    int drawCalls_ = 0;
    int triangles_ = 0;
    int colorUploads_ = 0;
};

}  // namespace engine
