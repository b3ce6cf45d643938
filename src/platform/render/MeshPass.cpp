/*
 * Draws the scene's primitives with instancing, opaque and transparent ones in separate calls. The
 * constructor packs the shapes at two detail levels into shared buffers. Each draw then filters
 * and culls the instances, picks a detail level, sorts, uploads the per-instance data in sorted
 * order and issues one GL call for each run of neighbours that use the same mesh. The sort order
 * therefore decides both the look and the number of draw calls.
 */
#include "MeshPass.h"

#include <algorithm>

#include "LightingGlsl.h"
#include "PrimitiveMesh.h"

namespace engine {

namespace {

// Must match the floats Upload writes for an instance and the seven vec4 attributes DrawRun points
// at: 28 floats are 112 bytes.
constexpr int kInstanceFloats = 28;  // model (16), size + capsule flag (4), colour (4), extra (4)

// Capsule ends keep their shape because only the middle stretches: size (1, 2, 1) gives d = 1 and
// middle = 1, so a vertex with a_cap 1 moves up by 0.5. Normals are divided by the stretch to stay
// perpendicular to an unevenly sized surface, with a floor that avoids division by zero.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_cap;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_size;
layout(location = 8) in vec4 i_color;
layout(location = 9) in vec4 i_extra;
uniform mat4 u_viewProjection;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
out float v_emission;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec3 s = i_size.xyz;
    vec3 local;
    vec3 stretch;
    if (i_size.w > 0.5) {
        // Capsule: half-spheres of the mean diameter, the straight middle takes the rest.
        float d = 0.5 * (s.x + s.z);
        float middle = max(s.y - d, 0.0);
        local = vec3(a_position.x * s.x, a_position.y * d + a_cap * middle * 0.5, a_position.z * s.z);
        stretch = vec3(s.x, d, s.z);
    } else {
        local = a_position * s;
        stretch = s;
    }
    vec4 world = model * vec4(local, 1.0);
    v_world = world.xyz;
    v_normal = mat3(model) * (a_normal / max(abs(stretch), vec3(1e-4)));
    v_color = i_color;
    v_emission = i_extra.x;
    gl_Position = u_viewProjection * world;
}
)";

const char* kFragmentHead = R"(#version 300 es
precision highp float;
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
in float v_emission;
out vec4 o_color;
)";

// Back faces turn their normal towards the viewer. Emission fades from lit colour to the plain
// colour times 1.15, and fog comes last so that glowing objects fade with distance too.
const char* kFragmentMain = R"(
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 lit = Light(v_color.rgb, n, v_world);
    lit = mix(lit, v_color.rgb * 1.15, clamp(v_emission, 0.0, 1.0));
    o_color = vec4(Fog(lit, v_world), v_color.a);
}
)";

}  // namespace

MeshPass::MeshPass() {
    program_ = ShaderProgram("mesh", kVertex,
                             std::string(kFragmentHead) + glsl::kLighting + kFragmentMain);
    lighting_ = LightingUniforms(program_);
    viewProjection_ = program_.Uniform("u_viewProjection");

    // Every shape at two detail levels in one vertex and one index buffer; indices are rebased
    // so one VAO serves all (GLES 3.0 has no base-vertex draws).
    std::vector<MeshVertex> vertices;
    // Sixteen-bit indices, so all shapes and details together must stay within 65536 vertices or
    // the rebased values wrap.
    std::vector<std::uint16_t> indices;
    for (int shape = 0; shape < kShapes; ++shape) {
        for (int detail = 0; detail < kDetails; ++detail) {
            const MeshData mesh = detail == 0 ? PrimitiveMesh::Build(PrimitiveShape(shape), 16, 10)
                                              : PrimitiveMesh::Build(PrimitiveShape(shape), 8, 6);
            // The same shape * kDetails + detail formula picks the range in Draw; the two must
            // agree.
            Range& range = ranges_[std::size_t(shape * kDetails + detail)];
            range.firstIndex = GLsizei(indices.size());
            range.count = GLsizei(mesh.indices.size());
            const auto base = std::uint16_t(vertices.size());
            vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
            for (std::uint16_t index : mesh.indices)
                indices.push_back(std::uint16_t(index + base));
        }
    }

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, cap)));
    // The vertex array records the index buffer binding, so this has to happen while vao_ is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // A divisor of 1 advances these attributes once per instance. Their pointers are left to
    // DrawRun, since they change with every run.
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    gl::CheckErrors("mesh pass setup");
}

// After a context loss the GL names mean nothing, so no delete calls are made and the program is
// told to abandon its own.
void MeshPass::Destroy(bool contextAlive) {
    if (contextAlive) {
        glDeleteVertexArrays(1, &vao_);
        const GLuint buffers[] = {vertices_, indices_, instances_};
        glDeleteBuffers(3, buffers);
    } else {
        program_.Abandon();
    }
    program_ = ShaderProgram();
    vao_ = vertices_ = indices_ = instances_ = 0;
}

int MeshPass::Draw(std::span<const MeshInstance> instances, const ViewParams& view,
                   const RenderSettings& settings, Kind kind) {
    if (!program_.valid())
        return 0;
    items_.clear();
    const Vector3 eye = view.cameraPosition;
    for (const MeshInstance& instance : instances) {
        // Alpha from 0.999 up counts as opaque, so each instance belongs to one kind; alpha 0 or
        // less is drawn in neither.
        const bool seeThrough = instance.color.a < 0.999f;
        if (seeThrough != (kind == Kind::Transparent) || instance.color.a <= 0.0f)
            continue;
        if (!view.Sees(instance.layer) ||
            !view.frustum.Intersects(instance.centre, instance.radius))
            continue;
        const float distance = glm::length(instance.centre - eye);
        // Small on screen: the coarse mesh reads the same.
        const int detail = instance.radius * 40.0f < distance ? 1 : 0;
        // Items point into the caller's instances, so sorting moves small records rather than
        // matrices; the pointers are used only within this call.
        items_.push_back({&instance, int(instance.shape) * kDetails + detail, distance});
    }
    if (items_.empty())
        return 0;
    if (kind == Kind::Opaque) {
        // Front to back within each mesh: nearer ones hide what lies behind before it is shaded.
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.range != b.range ? a.range < b.range : a.depth < b.depth;
        });
    } else {
        // Blending needs far to near across all meshes, so runs break wherever the shape or detail
        // changes. The stable sort keeps equal depths in input order, which avoids flicker between
        // frames.
        std::stable_sort(items_.begin(), items_.end(),
                         [](const Item& a, const Item& b) { return a.depth > b.depth; });
    }
    Upload(items_);

    program_.Use();
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, &view.viewProjection[0][0]);
    lighting_.Set(view, settings);
    glBindVertexArray(vao_);
    if (kind == Kind::Transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces leave depth unwritten so that they do not hide one another.
        glDepthMask(GL_FALSE);
    }
    std::size_t first = 0;
    // Goes one step past the end to flush the last run: ranges 2, 2, 5 give DrawRun(2, 0, 2) and
    // DrawRun(5, 2, 1).
    for (std::size_t i = 1; i <= items_.size(); ++i) {
        if (i == items_.size() || items_[i].range != items_[first].range) {
            DrawRun(items_[first].range, int(first), int(i - first));
            first = i;
        }
    }
    // Restores the state for later passes; with the depth mask off even a depth clear would do
    // nothing.
    if (kind == Kind::Transparent) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
    return int(items_.size());
}

// The order written here must follow attributes 3 to 9, and the items must already be sorted,
// because DrawRun finds instances by position.
void MeshPass::Upload(std::span<const Item> items) {
    staging_.resize(items.size() * kInstanceFloats);
    float* out = staging_.data();
    for (const Item& item : items) {
        const MeshInstance& m = *item.instance;
        const float* model = &m.model[0][0];
        out = std::copy(model, model + 16, out);
        *out++ = m.size.x;
        *out++ = m.size.y;
        *out++ = m.size.z;
        *out++ = m.shape == PrimitiveShape::Capsule ? 1.0f : 0.0f;
        *out++ = m.color.r;
        *out++ = m.color.g;
        *out++ = m.color.b;
        *out++ = m.color.a;
        *out++ = m.emission;
        *out++ = 0;
        *out++ = 0;
        *out++ = 0;
    }
    const std::size_t bytes = staging_.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // At least doubling keeps the size stable as the instance count creeps up.
    if (bytes > instanceCapacity_)
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // Fresh storage each frame (orphaning): the driver need not wait for the previous frame.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), staging_.data());
}

void MeshPass::DrawRun(int range, int firstInstance, int count) {
    // No base instance in GLES 3.0: point the per-instance attributes at the run's first entry.
    const std::size_t stride = kInstanceFloats * sizeof(float);
    // A run starting at instance 2 begins at byte 2 * 112 = 224.
    const std::size_t base = std::size_t(firstInstance) * stride;
    // glVertexAttribPointer captures the buffer bound at the time of the call, so the instance
    // buffer must be bound first. The pointers go into vao_, which Draw has bound.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const GLint sizes[] = {4, 4, 4, 4, 4, 4, 4};
    std::size_t offset = base;
    for (GLuint a = 3; a <= 9; ++a) {
        glVertexAttribPointer(a, sizes[a - 3], GL_FLOAT, GL_FALSE, GLsizei(stride),
                              reinterpret_cast<const void*>(offset));
        offset += 4 * sizeof(float);
    }
    // The index offset is in bytes, so firstIndex is multiplied by the two bytes of an index.
    const Range& r = ranges_[std::size_t(range)];
    glDrawElementsInstanced(
        GL_TRIANGLES, r.count, GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(std::size_t(r.firstIndex) * sizeof(std::uint16_t)), count);
    ++drawCalls_;
}

}  // namespace engine
