/*
 * Draws the interface's quads over the finished picture in as few draw calls as their order
 * allows. Draw turns quads into vertices in a shared batch and calls Flush when the sprite texture
 * changes or the batch is full; TextureFor uploads a sprite on first use and caches it. The mode
 * stored in each vertex lets plain, glyph and sprite quads share one shader and one batch. Colours
 * leave the shader premultiplied by alpha, which the texture upload and the blend function must
 * both match.
 */
#include "UiPass.h"

#include <algorithm>

namespace engine {

namespace {

// Four vertices per quad make 65536, so the last index is 65535, the largest a 16-bit index can
// hold.
constexpr int kMaxQuads = 16384;  // per draw call: 16-bit indices

// Maps pixels with a lower-left origin to clip space: x = 960 on a 1920 wide screen becomes 0. The
// mode is flat, so it reaches the fragments without interpolation.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
flat out float v_mode;
void main() {
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);  // images are uploaded top row first
    v_color = a_color;
    v_mode = a_mode;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes are 0 sprite, 1 glyph and 2 plain, told apart by thresholds halfway between them. The font
// atlas is read as a distance field whose outline lies at 0.5; fwidth sizes the soft edge to about
// a screen pixel, so text stays sharp at different scales.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
flat in float v_mode;
uniform sampler2D u_image;
uniform sampler2D u_font;
out vec4 o_color;
void main() {
    if (v_mode > 1.5) {
        o_color = vec4(v_color.rgb * v_color.a, v_color.a);
    } else if (v_mode > 0.5) {
        float d = texture(u_font, v_uv).r;
        float w = max(fwidth(d) * 0.7, 1.0 / 255.0);
        float a = smoothstep(0.5 - w, 0.5 + w, d) * v_color.a;
        o_color = vec4(v_color.rgb * a, a);
    } else {
        vec4 t = texture(u_image, v_uv);  // premultiplied
        o_color = vec4(t.rgb * v_color.rgb, t.a) * v_color.a;
    }
}
)";

// Clamps before the cast, since converting an out-of-range float to a byte is undefined; adding
// 0.5 rounds to nearest, so 0.5 becomes 128.
std::uint8_t Channel(float v) {
    return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

UiPass::UiPass() {
    program_ = ShaderProgram("interface", kVertex, kFragment);
    screen_ = program_.Uniform("u_screen");
    image_ = program_.Uniform("u_image");
    fontSampler_ = program_.Uniform("u_font");

    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    // Each quad is two triangles, 0 1 2 and 0 2 3, over corners that Draw pushes counter-clockwise
    // from the lower left. The pattern never changes, so it is uploaded once.
    for (int q = 0; q < kMaxQuads; ++q) {
        const auto b = std::uint16_t(q * 4);
        indices.insert(indices.end(), {b, std::uint16_t(b + 1), std::uint16_t(b + 2), b,
                                       std::uint16_t(b + 2), std::uint16_t(b + 3)});
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    // The vertex array records the index buffer and the attribute layout, so it must be bound
    // before both. The vertex buffer has no storage yet; Flush allocates it under the same name,
    // which keeps these pointers valid.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, mode)));
    glBindVertexArray(0);

    // Bound when a batch has no sprite texture, and used for sprites that have no pixels.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; without this the single-level atlas would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::CheckErrors("interface pass setup");
}

void UiPass::Destroy(bool contextAlive) {
    if (contextAlive) {
        glDeleteVertexArrays(1, &vao_);
        const GLuint buffers[] = {vertices_, indices_};
        glDeleteBuffers(2, buffers);
        glDeleteTextures(1, &white_);
        glDeleteTextures(1, &atlas_);
        for (auto& [sprite, texture] : textures_)
            glDeleteTextures(1, &texture);
    } else {
        // With the context lost its GL names mean nothing, so the program is told to let go before
        // it is replaced below.
        program_.Abandon();
    }
    for (auto& [sprite, texture] : textures_) {
        // The id is cleared only if it is still the one set here, so an id assigned by other code
        // is left alone.
        if (Sprite* s = sprite.get(); s != nullptr && s->textureId() == texture)
            s->setTextureId(0);
    }
    textures_.clear();
    program_ = ShaderProgram();
    vao_ = vertices_ = indices_ = white_ = atlas_ = 0;
}

// Deletes textures whose sprite no longer exists, so it needs a live context. erase returns the
// next entry, which keeps the loop valid.
void UiPass::Prune() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->first) {
            glDeleteTextures(1, &it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint UiPass::TextureFor(const Ref<Sprite>& ref) {
    auto found = textures_.find(ref);
    if (found != textures_.end())
        return found->second;
    // The fallback is not cached, so a sprite that gains a size later is uploaded then.
    Sprite* sprite = ref.get();
    if (sprite == nullptr || sprite->width() <= 0 || sprite->height() <= 0)
        return white_;
    // Premultiply once so filtering never bleeds the colour of transparent texels.
    const std::span<const std::uint8_t> pixels = sprite->pixels();
    std::vector<std::uint8_t> premultiplied(pixels.begin(), pixels.end());
    // Adding 127 rounds the division: 200 at alpha 128 becomes 100, alpha 255 leaves the value
    // unchanged and alpha 0 gives 0.
    for (std::size_t i = 0; i + 3 < premultiplied.size(); i += 4) {
        const unsigned a = premultiplied[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            premultiplied[i + c] = std::uint8_t((premultiplied[i + c] * a + 127) / 255);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);  // unit 1 holds the font atlas for the batch being built
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width(), sprite->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, premultiplied.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    sprite->setTextureId(texture);
    textures_.emplace(ref, texture);
    return texture;
}

// Draws the batch with one image texture and empties it. Expects Draw to have bound the program
// and vertex array.
void UiPass::Flush(GLuint texture) {
    if (batch_.empty())
        return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::size_t bytes = batch_.size() * sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    if (bytes > vertexCapacity_)
        vertexCapacity_ = std::max(bytes, vertexCapacity_ * 2);
    // Fresh storage for each batch lets the GPU go on reading the previous one without a stall.
    // Capacity at least doubles when it grows, so sizes settle quickly.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), batch_.data());
    glDrawElements(GL_TRIANGLES, GLsizei(batch_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    batch_.clear();
}

void UiPass::Draw(std::span<const UiQuad> quads, Font* font, Vector2 screenSize) {
    if (!program_.valid() || quads.empty())
        return;
    if (font != nullptr && font->atlasVersion() != atlasVersion_) {
        // Glyphs are only ever added: a new version is the whole atlas re-sent, which happens
        // a few times while new texts first appear.
        atlasVersion_ = font->atlasVersion();
        glBindTexture(GL_TEXTURE_2D, atlas_);
        // Atlas rows hold one byte per texel, so they must not be assumed padded to four bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED,
                        GL_UNSIGNED_BYTE, font->atlas().data());
    }
    program_.Use();
    glUniform2f(screen_, screenSize.x, screenSize.y);
    glUniform1i(image_, 0);
    glUniform1i(fontSampler_, 1);
    // Order alone decides what covers what, so depth testing is off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);

    GLuint current = white_;
    for (const UiQuad& q : quads) {
        float mode = 2;
        if (q.source == UiQuad::Source::Sprite) {
            const GLuint texture = TextureFor(q.sprite);
            // Only sprites can force a flush, since glyphs read the atlas on unit 1 and plain
            // quads ignore textures. Sprite A, text, sprite A take one call; A, B, A take three.
            // The flush comes before this quad is added, or it would be drawn with the old
            // texture.
            if (texture != current) {
                Flush(current);
                current = texture;
            }
            mode = 0;
        } else if (q.source == UiQuad::Source::Glyph) {
            mode = 1;
        }
        // Checked before adding, so a batch never outgrows the index buffer.
        if (batch_.size() / 4 >= std::size_t(kMaxQuads))
            Flush(current);
        const std::uint8_t c[4] = {Channel(q.color.r), Channel(q.color.g), Channel(q.color.b),
                                   Channel(q.color.a)};
        const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.xMax(), y1 = q.rect.yMax();
        batch_.push_back({x0, y0, q.uv.x, q.uv.y, {c[0], c[1], c[2], c[3]}, mode});
        batch_.push_back({x1, y0, q.uv.z, q.uv.y, {c[0], c[1], c[2], c[3]}, mode});
        batch_.push_back({x1, y1, q.uv.z, q.uv.w, {c[0], c[1], c[2], c[3]}, mode});
        batch_.push_back({x0, y1, q.uv.x, q.uv.w, {c[0], c[1], c[2], c[3]}, mode});
    }
    // Sends what is left since the last texture change.
    Flush(current);
    // Unbinding keeps later index buffer bindings out of this vertex array. The switches are set
    // to fixed values, not to what they were before the call.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

}  // namespace engine
