#pragma once
// Font: a TTF font (stb_truetype) whose glyphs are rendered on demand as signed distance fields
// into one atlas image, so one texture serves every text size sharply. CPU only; the renderer
// uploads the atlas when it changes.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "../engine/Math.h"

namespace engine {

class Font {
public:
    /// Glyph height (ascent to descent) the distance fields are made at, pixels.
    static constexpr int kBaseSize = 48;
    /// Atlas width and height, pixels (one byte each).
    static constexpr int kAtlasSize = 1024;

    struct Glyph {
        /// From the pen position on the baseline to the quad's lower-left corner, and the quad's
        /// size; base-size pixels, y up.
        Vector2 offset{0, 0};
        Vector2 size{0, 0};
        /// Atlas coordinates of the quad: u0, v0 (lower-left), u1, v1; v grows upwards from
        /// the atlas's last row.
        Vector4 uv{0, 0, 0, 0};
        float advance = 0;     // base-size pixels
        bool visible = false;  // has a drawn shape (a space has none)
    };

    /// Reads the font file; nullptr and a message in `error` when it is missing or not a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    ~Font();

    /// The glyph of a code point, rendered into the atlas on first use; a code point the font
    /// lacks gives its missing-glyph box; a full atlas gives the glyph of '?'.
    const Glyph& GetGlyph(char32_t codepoint);
    /// Extra advance between two code points, base-size pixels.
    float Kerning(char32_t left, char32_t right) const;
    /// Base-size metrics: ascent above the baseline (> 0), descent below it (< 0), line gap.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    /// Baseline-to-baseline distance at base size.
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    /// The atlas: kAtlasSize² bytes, row 0 at the top; 128 is the glyph edge.
    std::span<const std::uint8_t> atlas() const { return atlas_; }
    /// Bumped whenever a glyph is added to the atlas.
    std::uint64_t atlasVersion() const { return atlasVersion_; }

private:
    Font() = default;
    bool Place(int width, int height, int& x, int& y);

    struct Info;
    std::unique_ptr<Info> info_;
    std::vector<std::uint8_t> file_;
    std::vector<std::uint8_t> atlas_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    float scale_ = 1;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool full_ = false;
    std::uint64_t atlasVersion_ = 0;
};

}  // namespace engine
