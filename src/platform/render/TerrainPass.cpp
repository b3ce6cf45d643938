/*
 * Draws terrain surfaces and their grass from GL objects cached per terrain. DrawSurfaces calls
 * Refresh, which compares the terrain data's write counts with the cached ones and rebuilds only
 * what changed, then draws the chunks in view. DrawGrass uses the cache without refreshing it, so
 * DrawSurfaces has to run first for the same terrains and view. Both add to the shared draw
 * counters. Prune drops the entries of terrains that are gone, and Destroy releases everything,
 * with or without a live context.
 */
#include "TerrainPass.h"

#include <algorithm>

#include "LightingGlsl.h"

namespace engine {

namespace {

/// Grass thins out with distance: every blade up close, then two per cell, then one, and none
/// beyond the last distance (the ground's own colour carries the look there).
constexpr float kGrassFull = 18.0f;
// These distances run from the camera to the near side of a chunk's bounding sphere, not to its
// centre.
constexpr float kGrassTwo = 36.0f;
constexpr float kGrassFar = 60.0f;

// The normal is passed on without u_model, which works because DrawSurfaces builds that matrix as
// a pure translation. A rotated or scaled terrain would need its normals transformed too.
const char* kSurfaceVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_viewProjection;
uniform mat4 u_model;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = a_normal;
    v_uv = a_uv;
    gl_Position = u_viewProjection * world;
}
)";

// Head and main are separate strings so that glsl::kLighting can go between them: main uses Fog,
// LightMatte and u_cameraPos, which must be declared before it, while the #version line has to
// come first.
const char* kSurfaceFragmentHead = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_colors;
uniform sampler2D u_grain;
out vec4 o_color;
)";

// Grain changes the albedo by at most 14 percent: a texel of 1 close up gives 1 + 0.5 * 0.28 =
// 1.14, and beyond 45 units the factor is 1. It is sampled by world position, so the pattern
// repeats about every 11 units (1 / 0.09) whatever the terrain's size.
const char* kSurfaceFragmentMain = R"(
void main() {
    vec3 albedo = texture(u_colors, v_uv).rgb;
    // Ground grain so large flat areas do not read as plastic.
    // Fading with distance: far off it would only shimmer.
    float near = 1.0 - smoothstep(15.0, 45.0, distance(v_world, u_cameraPos));
    albedo *= 1.0 + (texture(u_grain, v_world.xz * 0.09).r - 0.5) * 0.28 * near;
    vec3 n = normalize(v_normal);
    o_color = vec4(Fog(LightMatte(albedo, n), v_world), 1.0);
}
)";

// Blades are lit per vertex: they are thin, and near the camera they cover a lot of pixels.
const char* kGrassVertexHead = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;  // alpha: sway weight
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform float u_time;
out vec3 v_color;
)";

// The sway offset is at most 0.06 units on each axis and is scaled by the vertex's weight, so
// roots stay planted. Taking the phase from the world position makes the movement travel across
// the field instead of shifting all blades together.
const char* kGrassVertexMain = R"(
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    float sway = a_color.a;
    float phase = u_time * 1.9 + world.x * 0.35 + world.z * 0.27;
    world.xz += vec2(sin(phase), cos(phase * 0.8)) * 0.06 * sway;
    // Blades take the light of the ground they stand on.
    v_color = Fog(LightMatte(a_color.rgb, vec3(0.0, 1.0, 0.0)), world.xyz);
    gl_Position = u_viewProjection * world;
}
)";

const char* kGrassFragment = R"(#version 300 es
precision mediump float;
in vec3 v_color;
out vec4 o_color;
void main() {
    o_color = vec4(v_color, 1.0);
}
)";

/// A tiling field of random grey levels: filtered at two scales it gives the ground its grain.
std::vector<std::uint8_t> GrainTexels(int size) {
    std::vector<std::uint8_t> texels(std::size_t(size) * std::size_t(size));
    // Xorshift needs a nonzero state, since 0 would stay 0 for ever. The fixed seed gives the same
    // grain on every run.
    std::uint32_t state = 0x9e3779b9u;
    for (std::uint8_t& t : texels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        t = std::uint8_t(state >> 24);
    }
    return texels;
}

}  // namespace

TerrainPass::TerrainPass() {
    surface_ =
        ShaderProgram("terrain", kSurfaceVertex,
                      std::string(kSurfaceFragmentHead) + glsl::kLighting + kSurfaceFragmentMain);
    surfaceLighting_ = LightingUniforms(surface_);
    surfaceViewProjection_ = surface_.Uniform("u_viewProjection");
    surfaceModel_ = surface_.Uniform("u_model");
    surfaceColors_ = surface_.Uniform("u_colors");
    surfaceGrain_ = surface_.Uniform("u_grain");
    const int grainSize = 64;
    const std::vector<std::uint8_t> grain = GrainTexels(grainSize);
    glGenTextures(1, &grain_);
    glBindTexture(GL_TEXTURE_2D, grain_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, grainSize, grainSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 grain.data());
    // The default minification filter expects mip levels. None are uploaded, so without this line
    // the texture would be incomplete and the grain would not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    grass_ =
        ShaderProgram("grass", std::string(kGrassVertexHead) + glsl::kLighting + kGrassVertexMain,
                      kGrassFragment);
    grassLighting_ = LightingUniforms(grass_);
    grassViewProjection_ = grass_.Uniform("u_viewProjection");
    grassModel_ = grass_.Uniform("u_model");
    grassTime_ = grass_.Uniform("u_time");
}

// Needs a current context. GL ignores the name 0 in these delete calls, so an entry whose objects
// were not created can be passed too.
void TerrainPass::Free(Cached& c) {
    glDeleteVertexArrays(1, &c.vao);
    glDeleteVertexArrays(1, &c.grassVao);
    const GLuint buffers[] = {c.vertices, c.indices, c.grassVertices};
    glDeleteBuffers(3, buffers);
    glDeleteTextures(1, &c.colors);
    c = Cached();
}

void TerrainPass::Destroy(bool contextAlive) {
    if (contextAlive) {
        for (auto& [terrain, cached] : cache_)
            Free(cached);
        glDeleteTextures(1, &grain_);
    } else {
        // Once the context is gone its names must not be used. Zeroing the programs here stops the
        // assignments below from calling glDeleteProgram; with a live context those same
        // assignments do the deleting.
        surface_.Abandon();
        grass_.Abandon();
    }
    cache_.clear();
    grain_ = 0;
    surface_ = ShaderProgram();
    grass_ = ShaderProgram();
}

void TerrainPass::Prune() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->first) {
            // The entry holds the only names of these GL objects, so they are freed before it is
            // erased. erase returns the next iterator, which is why only the other branch
            // advances.
            Free(it->second);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

TerrainPass::Cached& TerrainPass::Refresh(Terrain& terrain) {
    Cached& c = cache_[Ref<Terrain>(terrain)];
    const TerrainData& data = terrain.terrainData();
    // Write counts alone could match by chance after a terrain is given other data, so the address
    // is compared too, and a change forces all three rebuilds.
    const bool replaced = c.data != &data;
    c.data = &data;

    // Objects and vertex layouts are set up once per terrain. Later rebuilds refill the same
    // buffers, so the vertex arrays stay correct without being touched.
    if (c.vao == 0) {
        glGenVertexArrays(1, &c.vao);
        glGenBuffers(1, &c.vertices);
        glGenBuffers(1, &c.indices);
        glGenTextures(1, &c.colors);
        glGenVertexArrays(1, &c.grassVao);
        glGenBuffers(1, &c.grassVertices);
        glBindVertexArray(c.vao);
        glBindBuffer(GL_ARRAY_BUFFER, c.vertices);
        // The vertex array records this binding, so it has to be made while c.vao is bound;
        // glDrawElements later relies on it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex),
                              reinterpret_cast<const void*>(offsetof(TerrainVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex),
                              reinterpret_cast<const void*>(offsetof(TerrainVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex),
                              reinterpret_cast<const void*>(offsetof(TerrainVertex, uv)));
        glBindVertexArray(c.grassVao);
        glBindBuffer(GL_ARRAY_BUFFER, c.grassVertices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GrassVertex),
                              reinterpret_cast<const void*>(offsetof(GrassVertex, position)));
        glEnableVertexAttribArray(1);
        // GL_TRUE scales the bytes to 0..1, so an alpha of 255 reaches the shader as a sway of 1.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GrassVertex),
                              reinterpret_cast<const void*>(offsetof(GrassVertex, rgba)));
        glBindVertexArray(0);
    }

    if (replaced || c.heightWrites != data.heightWriteCount()) {
        c.heightWrites = data.heightWriteCount();
        TerrainGeometry::BuildSurface(data, vertexScratch_, indexScratch_, c.chunks);
        // Binding an element buffer changes the vertex array in use, so none may be bound while
        // this data is uploaded.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, c.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexScratch_.size() * sizeof(TerrainVertex)),
                     vertexScratch_.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(indexScratch_.size() * sizeof(std::uint32_t)), indexScratch_.data(),
                     GL_STATIC_DRAW);
        c.indexCount = GLsizei(indexScratch_.size());
        // Forces the grass check below to see a change even when no detail map was written.
        c.detailWrites = ~0ull;  // blades stand on the heights
    }

    if (replaced || c.alphaWrites != data.alphamapWriteCount()) {
        c.alphaWrites = data.alphamapWriteCount();
        TerrainGeometry::BuildColorMap(data, colorScratch_);
        const int res = data.alphamapResolution();
        glBindTexture(GL_TEXTURE_2D, c.colors);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (res > 0 && !colorScratch_.empty()) {
            // A new size needs new storage, and the first upload also sets the sampling state. At
            // an unchanged size the texels are overwritten in place. colorResolution describes the
            // GL texture, so it stays right when the terrain's data object is replaced.
            if (res != c.colorResolution) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, res, res, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             colorScratch_.data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                c.colorResolution = res;
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, res, res, GL_RGBA, GL_UNSIGNED_BYTE,
                                colorScratch_.data());
            }
            ++colorUploads_;
        }
    }

    if (replaced || c.detailWrites != data.detailWriteCount()) {
        c.detailWrites = data.detailWriteCount();
        TerrainGeometry::BuildGrass(data, grassScratch_, c.grassChunks);
        glBindBuffer(GL_ARRAY_BUFFER, c.grassVertices);
        const std::size_t count = grassScratch_.size();
        // The buffer only grows: going from 900 vertices to 600 rewrites the first 600 and keeps
        // the capacity at 900. The old tail is not drawn, because the new chunk ranges end at 600.
        if (count > c.grassCapacity) {
            c.grassCapacity = count;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(GrassVertex)),
                         grassScratch_.data(), GL_DYNAMIC_DRAW);
        } else if (count > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(GrassVertex)),
                            grassScratch_.data());
        }
    }
    return c;
}

void TerrainPass::DrawSurfaces(std::span<const TerrainDraw> terrains, const ViewParams& view,
                               const RenderSettings& settings) {
    if (!surface_.valid())
        return;
    for (const TerrainDraw& draw : terrains) {
        if (!view.Sees(draw.layer))
            continue;
        // Refreshing after the layer test means that a terrain this view does not show costs no
        // rebuild.
        Cached& c = Refresh(*draw.terrain);
        if (c.indexCount == 0)
            continue;
        const Vector3 corner = draw.terrain->GetPosition();
        const Matrix4 model = glm::translate(Matrix4(1), corner);
        surface_.Use();
        glUniformMatrix4fv(surfaceViewProjection_, 1, GL_FALSE, &view.viewProjection[0][0]);
        glUniformMatrix4fv(surfaceModel_, 1, GL_FALSE, &model[0][0]);
        surfaceLighting_.Set(view, settings);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, c.colors);
        glUniform1i(surfaceColors_, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, grain_);
        glUniform1i(surfaceGrain_, 1);
        // Makes unit 0 active again, so that later texture binds, such as those in Refresh for the
        // next terrain, do not land on the grain's unit.
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(c.vao);
        glDisable(GL_CULL_FACE);  // the skirts hang both ways
        // Chunks in view only, coarser with distance (each step halves the samples).
        for (const TerrainChunk& chunk : c.chunks) {
            const Vector3 centre = chunk.centre + corner;
            if (!view.frustum.Intersects(centre, chunk.radius))
                continue;
            // Measured to the centre, with limits that scale with the chunk: at radius 12, level 0
            // is used below 42 units, level 1 below 84 and level 2 from there on.
            const float distance = glm::length(centre - view.cameraPosition);
            const int level = distance < 3.5f * chunk.radius   ? 0
                              : distance < 7.0f * chunk.radius ? 1
                                                               : 2;
            const TerrainChunk::Range& range = chunk.levels[level];
            // With an index buffer bound, the last argument is a byte offset: a range starting at
            // index 600 begins at byte 2400.
            glDrawElements(
                GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(std::size_t(range.first) * sizeof(std::uint32_t)));
            ++drawCalls_;
            triangles_ += range.count / 3;
        }
        // Culling is switched on rather than put back to an earlier state, so this pass expects it
        // to be on when called.
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
        ++drawCalls_;
    }
}

int TerrainPass::DrawGrass(std::span<const TerrainDraw> terrains, const ViewParams& view,
                           const RenderSettings& settings) {
    if (!grass_.valid())
        return 0;
    int blades = 0;
    for (const TerrainDraw& draw : terrains) {
        if (!view.Sees(draw.layer))
            continue;
        // find does not create an entry, so a terrain that Refresh has not yet handled gets no
        // grass.
        auto it = cache_.find(Ref<Terrain>(*draw.terrain));
        if (it == cache_.end() || it->second.grassChunks.empty())
            continue;
        const Cached& c = it->second;
        const Vector3 corner = draw.terrain->GetPosition();
        const Matrix4 model = glm::translate(Matrix4(1), corner);
        grass_.Use();
        glUniformMatrix4fv(grassViewProjection_, 1, GL_FALSE, &view.viewProjection[0][0]);
        glUniformMatrix4fv(grassModel_, 1, GL_FALSE, &model[0][0]);
        glUniform1f(grassTime_, view.time);
        grassLighting_.Set(view, settings);
        glBindVertexArray(c.grassVao);
        glDisable(GL_CULL_FACE);  // blades are seen from both sides
        // Near chunks first: their blades hide the ones behind before those are shaded.
        visible_.clear();
        for (const GrassChunk& chunk : c.grassChunks) {
            const Vector3 centre = chunk.centre + corner;
            // Negative while the camera is inside the sphere. A centre 20 units away with radius
            // 12 gives 8, which is still full density.
            const float distance = glm::length(centre - view.cameraPosition) - chunk.radius;
            if (distance > kGrassFar || !view.frustum.Intersects(centre, chunk.radius))
                continue;
            // The stored pointers refer to the cached chunk list, which does not change until the
            // loop below has used them; the list is cleared again for each terrain.
            visible_.push_back({&chunk, distance});
        }
        std::sort(
            visible_.begin(), visible_.end(),
            [](const VisibleChunk& a, const VisibleChunk& b) { return a.distance < b.distance; });
        for (const VisibleChunk& v : visible_) {
            // BuildGrass stores blades rank by rank, so a shorter count from the same first vertex
            // drops whole ranks and leaves no bare patches. At distance 25 the chunk draws
            // thinned[1], at 40 thinned[0].
            const int count = v.distance < kGrassFull  ? v.chunk->count
                              : v.distance < kGrassTwo ? v.chunk->thinned[1]
                                                       : v.chunk->thinned[0];
            if (count <= 0)
                continue;
            glDrawArrays(GL_TRIANGLES, v.chunk->first, count);
            ++drawCalls_;
            blades += count / 3;
        }
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
    }
    return blades;
}

}  // namespace engine
