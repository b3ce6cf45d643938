#pragma once
// UiGeometry: the interface's draw list turned into textured quads in draw order (CPU only):
// images as their sprite's drawn part (fill and aspect applied), plain rectangles, and text as
// glyph quads from the font atlas, light text with a soft shadow under it.
#include <span>
#include <vector>

#include "../engine/Ref.h"
#include "../ui/Rect.h"
#include "../ui/Sprite.h"
#include "../ui/UiLayout.h"

namespace engine {

class Font;

struct UiQuad {
    enum class Source : std::uint8_t { Plain, Sprite, Glyph };
    Rect rect;  // screen pixels, lower-left origin
    /// Texture corners: u0, v0 (lower-left), u1, v1 (upper-right), v upwards from the image's
    /// bottom row.
    Vector4 uv{0, 0, 1, 1};
    Color color{1, 1, 1, 1};
    Source source = Source::Plain;
    Ref<Sprite> sprite;  // Source::Sprite
};

class UiGeometry {
public:
    /// Appends the quads of `items` (back to front) to `out`; text needs `font` (none: skipped).
    static void Build(std::span<const UiDrawItem> items, Font* font, std::vector<UiQuad>& out);
};

}  // namespace engine
