/*
 * Turns a line of text into a signed distance function by merging the distance field of each glyph
 * into one grid. Loading reads the whole font file into memory and parses it in place. Measuring
 * and drawing share one layout step, so the ink box used for fitting and the one used for centring
 * agree at a given height. Drawing does the expensive work up front, and the shape it returns just
 * samples the finished grid.
 */
#include "TextShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>  // glyph outlines and distance fields (implementation in libstb)

namespace atlas {

// `info` keeps a pointer into `data`, so the bytes must be in place before stbtt_InitFont and must
// not move or change afterwards.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

namespace {

struct Glyph {
    int codepoint;
    float penX;  // baseline position of the glyph origin, pixels
};

// The ink box starts inverted, so the first glyph box replaces both corners.
struct Layout {
    std::vector<Glyph> glyphs;
    Vec2 inkMin{1e9f, 1e9f};  // relative to the baseline start, y down
    Vec2 inkMax{-1e9f, -1e9f};
};

// Each byte is taken as one code point. Blank glyphs advance the pen but leave the ink box alone.
Layout LayOut(const stbtt_fontinfo& info, std::string_view text, float scale) {
    Layout layout;
    float pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int cp = static_cast<unsigned char>(text[i]);
        // Glyphs sit on whole pixels while `pen` keeps its fraction, so rounding does not add up:
        // advances of 10.4 give 0, 10, 21.
        const float x = std::round(pen);
        layout.glyphs.push_back({cp, x});
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (stbtt_GetCodepointBox(&info, cp, &x0, &y0, &x1, &y1) != 0 && x1 > x0) {
            // Font units have y up, so the glyph's top, y1, becomes the smaller y here.
            layout.inkMin =
                glm::min(layout.inkMin, Vec2(x + float(x0) * scale, -float(y1) * scale));
            layout.inkMax =
                glm::max(layout.inkMax, Vec2(x + float(x1) * scale, -float(y0) * scale));
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
        pen += float(advance) * scale;
        if (i + 1 < text.size()) {
            pen += float(stbtt_GetCodepointKernAdvance(&info, cp,
                                                       static_cast<unsigned char>(text[i + 1]))) *
                   scale;
        }
    }
    if (layout.inkMax.x < layout.inkMin.x)
        layout.inkMin = layout.inkMax = Vec2(0);
    return layout;
}

}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "atlas: cannot open font %s\n", path.c_str());
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    font->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (stbtt_InitFont(&font->impl_->info, font->impl_->data.data(), 0) == 0) {
        std::fprintf(stderr, "atlas: %s is not a TrueType font\n", path.c_str());
        return nullptr;
    }
    return font;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

Vec2 Font::InkSize(std::string_view text, float pixelHeight) const {
    const Layout layout =
        LayOut(impl_->info, text, stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight));
    return layout.inkMax - layout.inkMin;
}

// Measures at height 100 and scales by the tighter side: ink of 200x70 in a 100x70 box gives 50.
// Text without ink returns 100.
float Font::FitHeight(std::string_view text, Vec2 maxSize) const {
    const Vec2 at100 = InkSize(text, 100);
    if (at100.x <= 0 || at100.y <= 0)
        return 100;
    return 100 * std::min(maxSize.x / at100.x, maxSize.y / at100.y);
}

Shape Font::Line(std::string_view text, float pixelHeight, Vec2 center, float maxOutline) const {
    const stbtt_fontinfo& info = impl_->info;
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    const Layout layout = LayOut(info, text, scale);
    const int padding = int(std::ceil(maxOutline)) + 2;
    const float distScale = 128.0f / float(padding);  // distance-field steps per pixel

    // The field covers the ink box plus the padding, one sample per pixel, in text space.
    const Vec2 origin = glm::floor(layout.inkMin) - Vec2(float(padding));
    const int fw = int(std::ceil(layout.inkMax.x - origin.x)) + padding + 1;
    const int fh = int(std::ceil(layout.inkMax.y - origin.y)) + padding + 1;
    // Cells start at the largest distance the field can hold, which stands wherever no glyph
    // reaches.
    auto field =
        std::make_shared<std::vector<float>>(std::size_t(fw) * std::size_t(fh), float(padding));
    for (const Glyph& g : layout.glyphs) {
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, g.codepoint, padding, 128,
                                                   distScale, &w, &h, &xoff, &yoff);
        if (sdf == nullptr)
            continue;  // blank glyph (space)
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int fx = int(g.penX) + xoff + x - int(origin.x);
                const int fy = yoff + y - int(origin.y);
                if (fx < 0 || fy < 0 || fx >= fw || fy >= fh)
                    continue;
                // Byte 128 is the outline and higher is inside, so the sign flips: with padding
                // 26, 0 becomes 26 and 255 about -25.8.
                const float d = (128.0f - float(sdf[y * w + x])) / distScale;
                float& cell = (*field)[std::size_t(fy) * std::size_t(fw) + std::size_t(fx)];
                // The minimum is the union of shapes, needed where padded glyph boxes overlap.
                cell = std::min(cell, d);
            }
        }
        stbtt_FreeSDF(sdf, nullptr);
    }

    // Place the ink box's centre on `center`.
    const Vec2 shift = center - (layout.inkMin + layout.inkMax) * 0.5f;
    const float far = float(padding);
    // Captures no part of the font, so the shape may outlive it.
    return [field, fw, fh, origin, shift, far](Vec2 p) {
        // Field samples sit at pixel centres of text space.
        const Vec2 q = p - shift - origin - Vec2(0.5f);
        const float cx = std::clamp(q.x, 0.0f, float(fw - 1));
        const float cy = std::clamp(q.y, 0.0f, float(fh - 1));
        const float outside = glm::length(q - Vec2(cx, cy));
        // Stops one short so that x0 + 1 stays in the grid; at the last column tx becomes 1.
        const int x0 = std::min(int(cx), fw - 2);
        const int y0 = std::min(int(cy), fh - 2);
        const float tx = cx - float(x0);
        const float ty = cy - float(y0);
        auto at = [&](int x, int y) {
            return (*field)[std::size_t(y) * std::size_t(fw) + std::size_t(x)];
        };
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
        const float d = top + (bottom - top) * ty;
        // Past the grid the distance keeps growing: 10 pixels beyond it with padding 26 gives 36.
        return outside > 0 ? std::max(d, far) + outside : d;
    };
}

}  // namespace atlas
