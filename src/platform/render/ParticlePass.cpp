/*
 * Turns the live particles of the systems a view sees, and optionally blob shadows, into instanced
 * quads blended over the scene. Draw culls and gathers sprites into sprites_, sorts the particles
 * far to near and passes the list to DrawSprites, which packs it into staging_ and streams it
 * through one instance buffer. StyleFor picks one look per system, and its number travels as a
 * float to the shaders, which branch on it. Opaque geometry has to be in the depth buffer before
 * Draw runs, because these quads test depth but do not write it.
 */
#include "ParticlePass.h"

#include <algorithm>

#include "../particles/ParticleSystem.h"

namespace engine {

namespace {

// Has to match the packing order in DrawSprites and the three vec4 attributes set up in the
// constructor: 12 floats make a stride of 48 bytes, with the vec4s at offsets 0, 16 and 32.
constexpr int kInstanceFloats = 12;  // position + size, colour, seed + style + pad

// Corners run from -0.5 to 0.5, so size is the full width of a quad. The size cap depends on the
// sprite's depth: with a 60 degree field of view u_maxSize is about 0.577, so a sprite 2 units
// ahead is at most about 1.15 units wide. The floor of 0.01 on the depth keeps that cap positive
// for centres level with or behind the eye.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_positionSize;
layout(location = 2) in vec4 i_color;
layout(location = 3) in vec4 i_extra;  // seed, style, age (0 birth .. 1 death)
uniform mat4 u_viewProjection;
uniform vec3 u_right;
uniform vec3 u_up;
uniform float u_time;
uniform float u_flat;  // 1: lie on the ground (blob shadows)
uniform vec3 u_eye;
uniform vec3 u_forward;
uniform float u_maxSize;  // largest size at unit distance: half the view's height
out vec2 v_uv;
out vec4 v_color;
flat out float v_style;
out float v_flicker;
out float v_age;
void main() {
    float seed = i_extra.x;
    float style = i_extra.y;
    float size = i_positionSize.w;
    vec2 c = a_corner;
    float flicker = 1.0;
    if (style > 1.5 && style < 2.5) {
        // Paper chip: a tumbling rectangle.
        float angle = u_time * (3.0 + 4.0 * fract(seed * 7.13)) + seed * 6.2831;
        float squash = 0.35 + 0.65 * abs(sin(u_time * 5.0 + seed * 11.0));
        c = mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * vec2(c.x, c.y * squash);
    } else if (style > 0.5 && style < 1.5) {
        // Flame: flickers in size and brightness.
        flicker = 0.82 + 0.18 * sin(u_time * 23.0 + seed * 40.0) * sin(u_time * 13.0 + seed * 17.0);
        size *= 0.9 + 0.2 * flicker;
    }
    // No particle covers more than half the view (as near the camera smoke would).
    float depth = max(dot(i_positionSize.xyz - u_eye, u_forward), 0.01);
    size = min(size, u_maxSize * depth);
    vec3 right = u_flat > 0.5 ? vec3(1.0, 0.0, 0.0) : u_right;
    vec3 up = u_flat > 0.5 ? vec3(0.0, 0.0, 1.0) : u_up;
    vec3 world = i_positionSize.xyz + (right * c.x + up * c.y) * size;
    v_uv = a_corner * 2.0;
    v_color = i_color;
    v_style = style;
    v_flicker = flicker;
    v_age = i_extra.z;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// The half-way thresholds select the Style numbers, so a style numbered above 3 would be drawn as
// a spark until it gets a branch here. The output suits the blend function set in Draw: a spark
// with alpha 0.5 adds half its colour, but its output alpha is 0.5 * 0.3 = 0.15, so 85% of the
// background remains.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
flat in float v_style;
in float v_flicker;
in float v_age;
out vec4 o_color;
void main() {
    float r2 = dot(v_uv, v_uv);
    float alpha;
    vec3 rgb = v_color.rgb;
    float additive = 0.0;
    if (v_style > 2.5) {
        // Spark: a bright point with a halo, mostly added light.
        if (r2 > 1.0) discard;
        alpha = exp(-r2 * 4.0);
        rgb = mix(rgb, vec3(1.0), alpha * 0.5);
        additive = 0.7;
    } else if (v_style > 1.5) {
        alpha = 1.0;
    } else if (v_style > 0.5) {
        // A tongue of flame: narrower towards the top, a hot core low down.
        vec2 q = vec2(v_uv.x * (1.0 + 0.6 * max(v_uv.y, 0.0)), v_uv.y * 0.8 + 0.15);
        float f2 = dot(q, q);
        if (f2 > 1.0) discard;
        float body = smoothstep(1.0, 0.15, f2);
        float core = exp(-f2 * 4.0);
        alpha = body;
        // Young flames burn yellow, older ones deepen to red before they fade.
        vec3 hot = mix(vec3(1.0, 0.82, 0.35), rgb, 0.45);
        vec3 deep = rgb * vec3(0.95, 0.42, 0.22);
        rgb = mix(hot, deep, clamp(v_age * 1.2, 0.0, 1.0));
        rgb = mix(rgb, vec3(1.0, 0.93, 0.7), core * 0.45 * (1.0 - v_age));
        rgb *= 0.9 + 0.2 * v_flicker;
        additive = 0.3;
    } else {
        if (r2 > 1.0) discard;
        alpha = smoothstep(1.0, 0.0, r2);
    }
    alpha *= v_color.a;
    // Premultiplied: the additive share adds light without hiding what lies behind.
    o_color = vec4(rgb * alpha, alpha * (1.0 - additive));
}
)";

}  // namespace

// The order of the tests settles the overlaps. An opaque orange (1, 0.5, 0.1) of size 0.2 is a
// chip at gravity 0.5 and a flame at 0; at -0.1 it stays a flame although it also meets the spark
// test. At 0.25 it meets none of them and becomes a puff.
int ParticlePass::StyleFor(const Color& c, float startSize, float gravityModifier) {
    const bool small = startSize < 0.25f;
    if (c.a > 0.99f && small && gravityModifier > 0.3f)
        return kChip;  // opaque bits that fall: confetti
    if (gravityModifier <= 0.2f && c.r > 0.75f && c.g < 0.8f && c.b < 0.45f && c.r > c.b + 0.35f)
        return kFlame;  // warm and rising or floating
    if (small && gravityModifier < 0.0f && glm::max(c.r, glm::max(c.g, c.b)) > 0.8f)
        return kSpark;  // bright motes that drift up: magic
    return kPuff;
}

ParticlePass::ParticlePass() {
    program_ = ShaderProgram("particles", kVertex, kFragment);
    viewProjection_ = program_.Uniform("u_viewProjection");
    right_ = program_.Uniform("u_right");
    up_ = program_.Uniform("u_up");
    time_ = program_.Uniform("u_time");
    flat_ = program_.Uniform("u_flat");
    eye_ = program_.Uniform("u_eye");
    forward_ = program_.Uniform("u_forward");
    maxSize_ = program_.Uniform("u_maxSize");

    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &corners_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // glVertexAttribPointer records the buffer bound at that moment, so instances_ must be bound
    // before attributes 1 to 3 are described. The vertex array keeps the buffer's name, which lets
    // DrawSprites replace the storage without describing the attributes again.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint a = 1; a <= 3; ++a) {
        glEnableVertexAttribArray(a);
        // Advances once per instance, so the four corners of a quad read the same sprite.
        glVertexAttribDivisor(a, 1);
        glVertexAttribPointer(
            a, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
            reinterpret_cast<const void*>(std::size_t(a - 1) * 4 * sizeof(float)));
    }
    glBindVertexArray(0);
    gl::CheckErrors("particle pass setup");
}

void ParticlePass::Destroy(bool contextAlive) {
    if (contextAlive) {
        glDeleteVertexArrays(1, &vao_);
        const GLuint buffers[] = {corners_, instances_};
        glDeleteBuffers(2, buffers);
    } else {
        program_.Abandon();
    }
    program_ = ShaderProgram();
    vao_ = corners_ = instances_ = 0;
}

int ParticlePass::Draw(std::span<const ParticleDraw> systems, std::span<const ShadowDraw> shadows,
                       const ViewParams& view, bool drawShadows) {
    if (!program_.valid())
        return 0;
    program_.Use();
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, &view.viewProjection[0][0]);
    glUniform3f(right_, view.cameraRight.x, view.cameraRight.y, view.cameraRight.z);
    glUniform3f(up_, view.cameraUp.x, view.cameraUp.y, view.cameraUp.z);
    glUniform1f(time_, view.time);
    glUniform3f(eye_, view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
    glUniform3f(forward_, view.cameraForward.x, view.cameraForward.y, view.cameraForward.z);
    // The projection's y scale is 1 / tan(fov / 2): half the view height at unit distance is
    // tan(fov / 2).
    const float tanHalf = view.projection[1][1] != 0 ? 1.0f / view.projection[1][1] : 1.0f;
    glUniform1f(maxSize_, tanHalf);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // quads face the camera either way round

    // Shadows go first so that particles blend over them. Their depth stays 0 because this list is
    // not sorted, and they are not part of the returned count.
    if (drawShadows) {
        sprites_.clear();
        for (const ShadowDraw& shadow : shadows) {
            if (!view.Sees(shadow.layer) || !view.frustum.Intersects(shadow.feet, shadow.radius))
                continue;
            // Just above the ground under the pivot; soft puff style in a dark tone.
            sprites_.push_back({shadow.feet + Vector3(0, 0.03f, 0), shadow.radius * 2.0f,
                                Color(0.04f, 0.05f, 0.07f, 0.5f), 0, 0, 0, 0});
        }
        if (!sprites_.empty())
            DrawSprites(sprites_, true);
    }

    sprites_.clear();
    for (const ParticleDraw& draw : systems) {
        if (!view.Sees(draw.layer))
            continue;
        const ParticleSystem& system = *draw.system;
        const Matrix4 toWorld = system.simulationToWorld();
        const ParticleMainModule& settings = system.main();
        // Chosen from the system's start settings, not from the particle's current colour, so a
        // particle keeps its look while it fades or changes colour.
        const float style =
            float(StyleFor(settings.startColor, settings.startSize, settings.gravityModifier));
        for (const Particle& p : system.particles()) {
            if (p.color.a <= 0.004f || p.size <= 0.0f)
                continue;
            const Vector3 world = Vector3(toWorld * Vector4(p.position, 1.0f));
            // The full width serves as the radius. The quad's half-diagonal is only about 0.71 *
            // size, which leaves room for a flame's growth of up to 10%.
            if (!view.frustum.Intersects(world, p.size))
                continue;
            // Reduced before the conversion because a float cannot hold every large integer
            // exactly. The result lies in 0 up to but not including 1: seed 20019 leaves 5, which
            // gives about 0.0005.
            const float seed = float(p.randomSeed % 10007u) / 10007.0f;
            sprites_.push_back({world, p.size, p.color, seed, style, p.normalizedAge(),
                                glm::dot(world - view.cameraPosition, view.cameraForward)});
        }
    }
    // One list across the systems, so smoke and flames from different emitters overlap correctly.
    // Depth is measured along the view direction, and sprites of equal depth have no fixed order.
    std::sort(sprites_.begin(), sprites_.end(),
              [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    if (!sprites_.empty())
        DrawSprites(sprites_, false);

    // Later passes rely on this state. With depth writes still off, the next camera's glClear
    // would leave the old depth buffer in place.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return int(sprites_.size());
}

void ParticlePass::DrawSprites(std::span<const Sprite> sprites, bool flat) {
    staging_.resize(sprites.size() * kInstanceFloats);
    float* out = staging_.data();
    for (const Sprite& s : sprites) {
        *out++ = s.position.x;
        *out++ = s.position.y;
        *out++ = s.position.z;
        *out++ = s.size;
        *out++ = s.color.r;
        *out++ = s.color.g;
        *out++ = s.color.b;
        *out++ = s.color.a;
        *out++ = s.seed;
        *out++ = s.style;
        *out++ = s.age;
        *out++ = 0;
    }
    const std::size_t bytes = staging_.size() * sizeof(float);
    // At least doubles when it grows, so a slowly rising count rarely reallocates: 10 sprites need
    // 480 bytes, and 15 then need 720 but get 960.
    if (bytes > capacity_)
        capacity_ = std::max(bytes, capacity_ * 2);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Fresh storage on each call lets the driver keep the old block for a draw still in flight,
    // such as the shadows of the same frame, instead of waiting for it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), staging_.data());
    glUniform1f(flat_, flat ? 1.0f : 0.0f);
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(sprites.size()));
    glBindVertexArray(0);
    ++drawCalls_;
}

}  // namespace engine
