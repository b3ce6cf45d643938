#pragma once
// UiPass: draws interface quads over the frame in their order, batching runs that share a
// sprite texture (private to the renderer). Sprites are uploaded once, premultiplied and
// mipmapped, and kept while the sprite lives; the font atlas is refreshed when glyphs are
// added.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "../engine/Ref.h"
#include "../ui/Sprite.h"
#include "Font.h"
#include "Gl.h"
#include "ShaderProgram.h"
#include "UiGeometry.h"

namespace engine {

class UiPass {
public:
    UiPass();
    void Destroy(bool contextAlive);
    /// Draws `quads` over a screen of `screenSize` pixels.
    void Draw(std::span<const UiQuad> quads, Font* font, Vector2 screenSize);
    /// Releases the textures of sprites that are gone.
    void Prune();
    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t rgba[4];
        float mode;  // 0 sprite, 1 glyph, 2 plain
    };
    GLuint TextureFor(const Ref<Sprite>& sprite);
    void Flush(GLuint texture);

    ShaderProgram program_;
    GLint screen_ = -1, image_ = -1, fontSampler_ = -1;
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0, white_ = 0, atlas_ = 0;
    std::uint64_t atlasVersion_ = ~0ull;
    std::size_t vertexCapacity_ = 0;  // bytes
    std::unordered_map<Ref<Sprite>, GLuint> textures_;
    std::vector<Vertex> batch_;
    int drawCalls_ = 0;
};

}  // namespace engine
