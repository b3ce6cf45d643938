/*
 * Loads a font file into memory and turns its outlines into distance-field bitmaps one code point
 * at a time. A lookup first tries the glyph cache; a miss renders the shape, finds it a place in
 * the atlas, copies it in and caches the metrics. Once a glyph fails to fit, no more are rendered
 * and new shapes fall back to the question mark.
 */
#include "Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr int kPadding = 5;  // distance-field reach around a glyph, base pixels
constexpr unsigned char kOnEdge = 128;
// 25.6 levels per pixel: the value falls from 128 on the edge to 0 five pixels outside it.
constexpr float kDistanceScale = 128.0f / float(kPadding);

}  // namespace

struct Font::Info {
    stbtt_fontinfo font;
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the font \"" + path + "\"";
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->info_ = std::make_unique<Info>();
    // stb_truetype keeps this pointer instead of copying the data, so file_ must stay unchanged
    // for as long as info_ is used.
    const unsigned char* bytes = font->file_.data();
    const int offset = font->file_.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || stbtt_InitFont(&font->info_->font, bytes, offset) == 0) {
        error = "\"" + path + "\" is not a TrueType font";
        return nullptr;
    }
    font->scale_ = stbtt_ScaleForPixelHeight(&font->info_->font, float(kBaseSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info_->font, &ascent, &descent, &gap);
    font->ascent_ = float(ascent) * font->scale_;
    font->descent_ = float(descent) * font->scale_;
    font->lineGap_ = float(gap) * font->scale_;
    font->atlas_.assign(std::size_t(kAtlasSize) * kAtlasSize, 0);
    return font;
}

// Leaves an empty pixel between neighbours so that filtering does not mix them. A first glyph of
// 30x40 lands at (1, 1) and the next one at x = 32; a new row after it would start at y = 42.
bool Font::Place(int width, int height, int& x, int& y) {
    // Shelf packing: glyphs left to right in rows as tall as the tallest glyph of the row.
    if (shelfX_ + width + 1 > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (width + 1 > kAtlasSize || shelfY_ + height + 1 > kAtlasSize)
        return false;
    x = shelfX_ + 1;
    y = shelfY_ + 1;
    shelfX_ += width + 1;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

// The returned reference survives later calls, since unordered_map does not move its elements when
// it grows.
const Font::Glyph& Font::GetGlyph(char32_t codepoint) {
    auto found = glyphs_.find(codepoint);
    if (found != glyphs_.end())
        return found->second;

    Glyph glyph;
    stbtt_fontinfo* info = &info_->font;
    const int index = stbtt_FindGlyphIndex(info, int(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
    glyph.advance = float(advance) * scale_;

    // Index 0 is the missing-glyph box, which is to be drawn, so it does not count as empty.
    const bool empty = index == 0 ? false : stbtt_IsGlyphEmpty(info, index) != 0;
    if (!empty && !full_) {
        int width = 0, height = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(info, scale_, index, kPadding, kOnEdge,
                                               kDistanceScale, &width, &height, &xoff, &yoff);
        int x = 0, y = 0;
        if (sdf != nullptr && width > 0 && height > 0) {
            if (Place(width, height, x, y)) {
                for (int row = 0; row < height; ++row) {
                    std::copy_n(sdf + std::size_t(row) * std::size_t(width), width,
                                atlas_.begin() + std::ptrdiff_t((y + row) * kAtlasSize + x));
                }
                // stb's offsets are from the pen to the bitmap's top-left with y down.
                glyph.offset = {float(xoff), -float(yoff + height)};
                // With yoff -30 and height 35 the bitmap ends 5 pixels below the baseline, so the
                // y offset is -5.
                glyph.size = {float(width), float(height)};
                const float s = 1.0f / float(kAtlasSize);
                // Atlas row 0 is the top: v counts up from the bottom row.
                glyph.uv = {float(x) * s, 1.0f - float(y + height) * s, float(x + width) * s,
                            1.0f - float(y) * s};
                glyph.visible = true;
                ++atlasVersion_;
            } else {
                // Nothing resets this flag, so later glyphs skip rendering, even small ones that
                // might still fit.
                full_ = true;
            }
        }
        if (sdf != nullptr)
            stbtt_FreeSDF(sdf, nullptr);
    }
    // Excluding '?' itself ends the recursion. The copy is cached under the missing code point, so
    // the next lookup returns at once, with the question mark's advance too.
    if (!empty && !glyph.visible && full_ && codepoint != U'?') {
        // No room left: a question mark (already in the atlas from an earlier text, or not).
        const Glyph fallback = GetGlyph(U'?');
        return glyphs_.emplace(codepoint, fallback).first->second;
    }
    return glyphs_.emplace(codepoint, glyph).first->second;
}

float Font::Kerning(char32_t left, char32_t right) const {
    return float(stbtt_GetCodepointKernAdvance(&info_->font, int(left), int(right))) * scale_;
}

}  // namespace engine
