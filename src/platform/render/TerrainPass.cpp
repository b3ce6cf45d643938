#include "TerrainPass.h"

#include <algorithm>

#include "LightingGlsl.h"

namespace engine {

namespace {

/// Grass further than this from the camera is not drawn; beyond the near distance only one
/// blade per cell is.
constexpr float kGrassFar = 70.0f;
constexpr float kGrassNear = 28.0f;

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

const char* kSurfaceFragmentHead = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_colors;
out vec4 o_color;
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = fract(sin(dot(i, vec2(127.1, 311.7))) * 43758.5453);
    float b = fract(sin(dot(i + vec2(1.0, 0.0), vec2(127.1, 311.7))) * 43758.5453);
    float c = fract(sin(dot(i + vec2(0.0, 1.0), vec2(127.1, 311.7))) * 43758.5453);
    float d = fract(sin(dot(i + vec2(1.0, 1.0), vec2(127.1, 311.7))) * 43758.5453);
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
)";

const char* kSurfaceFragmentMain = R"(
void main() {
    vec3 albedo = texture(u_colors, v_uv).rgb;
    // Ground grain so large flat areas do not read as plastic.
    float grain = Noise(v_world.xz * 1.7) * 0.6 + Noise(v_world.xz * 6.3) * 0.4;
    albedo *= 0.88 + 0.24 * grain;
    vec3 n = normalize(v_normal);
    o_color = vec4(Fog(Light(albedo, n, v_world), v_world), 1.0);
}
)";

const char* kGrassVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;  // alpha: sway weight
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform float u_time;
out vec3 v_world;
out vec3 v_color;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    float sway = a_color.a;
    float phase = u_time * 1.9 + world.x * 0.35 + world.z * 0.27;
    world.xz += vec2(sin(phase), cos(phase * 0.8)) * 0.06 * sway;
    v_world = world.xyz;
    v_color = a_color.rgb;
    gl_Position = u_viewProjection * world;
}
)";

const char* kGrassFragmentHead = R"(#version 300 es
precision mediump float;
in vec3 v_world;
in vec3 v_color;
out vec4 o_color;
)";

const char* kGrassFragmentMain = R"(
void main() {
    // Blades take the light of the ground they stand on.
    o_color = vec4(Fog(Light(v_color, vec3(0.0, 1.0, 0.0), v_world), v_world), 1.0);
}
)";

}  // namespace

TerrainPass::TerrainPass() {
    surface_ =
        ShaderProgram("terrain", kSurfaceVertex,
                      std::string(kSurfaceFragmentHead) + glsl::kLighting + kSurfaceFragmentMain);
    surfaceLighting_ = LightingUniforms(surface_);
    surfaceViewProjection_ = surface_.Uniform("u_viewProjection");
    surfaceModel_ = surface_.Uniform("u_model");
    surfaceColors_ = surface_.Uniform("u_colors");
    grass_ = ShaderProgram("grass", kGrassVertex,
                           std::string(kGrassFragmentHead) + glsl::kLighting + kGrassFragmentMain);
    grassLighting_ = LightingUniforms(grass_);
    grassViewProjection_ = grass_.Uniform("u_viewProjection");
    grassModel_ = grass_.Uniform("u_model");
    grassTime_ = grass_.Uniform("u_time");
}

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
    } else {
        surface_.Abandon();
        grass_.Abandon();
    }
    cache_.clear();
    surface_ = ShaderProgram();
    grass_ = ShaderProgram();
}

void TerrainPass::Prune() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->first) {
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
    const bool replaced = c.data != &data;
    c.data = &data;

    if (c.vao == 0) {
        glGenVertexArrays(1, &c.vao);
        glGenBuffers(1, &c.vertices);
        glGenBuffers(1, &c.indices);
        glGenTextures(1, &c.colors);
        glGenVertexArrays(1, &c.grassVao);
        glGenBuffers(1, &c.grassVertices);
        glBindVertexArray(c.vao);
        glBindBuffer(GL_ARRAY_BUFFER, c.vertices);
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
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GrassVertex),
                              reinterpret_cast<const void*>(offsetof(GrassVertex, rgba)));
        glBindVertexArray(0);
    }

    if (replaced || c.heightWrites != data.heightWriteCount()) {
        c.heightWrites = data.heightWriteCount();
        TerrainGeometry::BuildSurface(data, vertexScratch_, indexScratch_);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, c.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexScratch_.size() * sizeof(TerrainVertex)),
                     vertexScratch_.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(indexScratch_.size() * sizeof(std::uint32_t)), indexScratch_.data(),
                     GL_STATIC_DRAW);
        c.indexCount = GLsizei(indexScratch_.size());
        c.detailWrites = ~0ull;  // blades stand on the heights
    }

    if (replaced || c.alphaWrites != data.alphamapWriteCount()) {
        c.alphaWrites = data.alphamapWriteCount();
        TerrainGeometry::BuildColorMap(data, colorScratch_);
        const int res = data.alphamapResolution();
        glBindTexture(GL_TEXTURE_2D, c.colors);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (res > 0 && !colorScratch_.empty()) {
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
        TerrainGeometry::BuildGrass(data, grassScratch_, c.chunks);
        glBindBuffer(GL_ARRAY_BUFFER, c.grassVertices);
        const std::size_t count = grassScratch_.size();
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
        glBindVertexArray(c.vao);
        glDrawElements(GL_TRIANGLES, c.indexCount, GL_UNSIGNED_INT, nullptr);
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
        auto it = cache_.find(Ref<Terrain>(*draw.terrain));
        if (it == cache_.end() || it->second.chunks.empty())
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
        // Neighbouring visible chunks are merged into one draw.
        int runFirst = -1;
        int runCount = 0;
        auto flush = [&] {
            if (runCount > 0) {
                glDrawArrays(GL_TRIANGLES, runFirst, runCount);
                ++drawCalls_;
                blades += runCount / 3;
            }
            runFirst = -1;
            runCount = 0;
        };
        for (const GrassChunk& chunk : c.chunks) {
            const Vector3 centre = chunk.centre + corner;
            const float distance = glm::length(centre - view.cameraPosition) - chunk.radius;
            if (distance > kGrassFar || !view.frustum.Intersects(centre, chunk.radius)) {
                flush();
                continue;
            }
            const int count = distance > kGrassNear ? chunk.coarseCount : chunk.count;
            if (runCount > 0 && runFirst + runCount == chunk.first && count == chunk.count) {
                runCount += count;
            } else {
                flush();
                runFirst = chunk.first;
                runCount = count;
                if (count != chunk.count)
                    flush();
            }
        }
        flush();
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
    }
    return blades;
}

}  // namespace engine
