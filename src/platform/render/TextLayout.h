#pragma once
// TextLayout: places the glyphs of a text in a rectangle, as the Text element describes it:
// lines broken at "\n" and, when wrapping, at spaces before the width runs out; each line
// aligned left, centred or right; the block aligned to the top, middle or bottom.
#include <string_view>
#include <vector>

#include "../engine/Math.h"
#include "../ui/Rect.h"
#include "../ui/Text.h"
#include "Font.h"

namespace engine {

struct GlyphQuad {
    Rect rect;   // screen pixels, lower-left origin
    Vector4 uv;  // atlas u0, v0, u1, v1
};

struct TextStyle {
    float pixelSize = 14;  // glyph height on screen, pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
};

class TextLayout {
public:
    /// Appends the quads of `text` (UTF-8) laid out in `rect` to `out`.
    static void Layout(Font& font, std::string_view text, const Rect& rect, const TextStyle& style,
                       std::vector<GlyphQuad>& out);
    /// The lines `text` breaks into at this size and width (wrap on), for tests and sizing.
    static std::vector<std::u32string> BreakLines(Font& font, std::string_view text,
                                                  float pixelSize, float width, bool wrap);
    /// Width of one line, pixels.
    static float LineWidth(Font& font, std::u32string_view line, float pixelSize);
    /// UTF-8 to code points; malformed bytes become U+FFFD.
    static std::u32string Decode(std::string_view utf8);
};

}  // namespace engine
