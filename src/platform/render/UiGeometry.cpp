/*
 * Converts laid-out interface items into a flat list of coloured quads, keeping the items' order
 * because later quads are drawn over earlier ones. An image gives at most one quad; a text gives
 * one per visible glyph, preceded by a shadow set when its colour is light. Other kinds of graphic
 * add nothing.
 */
#include "UiGeometry.h"

#include "../ui/Image.h"
#include "../ui/Sprite.h"
#include "../ui/Text.h"
#include "Font.h"
#include "TextLayout.h"

namespace engine {

namespace {

// Weighted brightness as the eye sees it, 0 to 1 for ordinary colours: yellow scores 0.886 and
// gets a shadow below, pure green scores 0.587 and does not.
float Luminance(const Color& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

}  // namespace

void UiGeometry::Build(std::span<const UiDrawItem> items, Font* font, std::vector<UiQuad>& out) {
    std::vector<GlyphQuad> glyphs;
    for (const UiDrawItem& item : items) {
        const Graphic* graphic = item.graphic.get();
        if (graphic == nullptr || item.color.a <= 0.0f)
            continue;
        if (const auto* image = dynamic_cast<const Image*>(graphic)) {
            const Image::Quad quad = image->DrawQuad(item.screenRect);
            if (quad.rect.width <= 0 || quad.rect.height <= 0)
                continue;
            UiQuad q;
            q.rect = quad.rect;
            q.color = item.color;
            // Without a sprite the quad keeps its defaults, a plain source and the full texture
            // range.
            if (image->sprite) {
                q.source = UiQuad::Source::Sprite;
                q.sprite = image->sprite;
                q.uv = {quad.uv.x, quad.uv.y, quad.uv.xMax(), quad.uv.yMax()};
            }
            out.push_back(q);
        } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
            if (font == nullptr || text->text().empty())
                continue;
            TextStyle style;
            style.pixelSize = float(text->fontSize) * item.pixelScale;
            style.alignment = text->alignment;
            style.wrap = text->horizontalOverflow == TextOverflow::Wrap;
            style.lineSpacing = text->lineSpacing;
            // Layout appends, so glyphs of the previous text must be dropped first; the vector is
            // reused to save allocations.
            glyphs.clear();
            TextLayout::Layout(*font, text->text(), item.screenRect, style, glyphs);
            // Light text over a busy 3D scene reads better with a soft drop shadow.
            if (Luminance(item.color) > 0.6f) {
                // At least one pixel, so small text keeps a visible shadow: size 14 would give 0.7
                // and gets 1, size 40 gets 2.
                const float offset = std::max(1.0f, style.pixelSize * 0.05f);
                const Color shadow(0.05f, 0.05f, 0.1f, item.color.a * 0.45f);
                // The whole shadow goes out before any glyph, so no letter's shadow darkens its
                // neighbour.
                for (const GlyphQuad& g : glyphs) {
                    Rect r = g.rect;
                    r.x += offset;
                    r.y -= offset;
                    out.push_back({r, g.uv, shadow, UiQuad::Source::Glyph, {}});
                }
            }
            for (const GlyphQuad& g : glyphs)
                out.push_back({g.rect, g.uv, item.color, UiQuad::Source::Glyph, {}});
        }
    }
}

}  // namespace engine
