#pragma once
// TextShape: a line of text from a TrueType font as a signed distance shape, so lettering gets
// the same anti-aliased fills, outlines and shadows as any other shape.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Shape.h"

namespace atlas {

class Font {
public:
    /// Loads a .ttf file; nullptr (and a message on stderr) when it cannot be read.
    static std::unique_ptr<Font> Load(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The text `pixelHeight` pixels high (the font's ascent to descent), its ink box centred
    /// on `center`. Outlines up to `maxOutline` pixels wide are exact.
    Shape Line(std::string_view text, float pixelHeight, Vec2 center, float maxOutline = 24) const;
    /// The largest pixel height at which the text's ink fits `maxSize`.
    float FitHeight(std::string_view text, Vec2 maxSize) const;
    /// Ink box size of the text at a pixel height.
    Vec2 InkSize(std::string_view text, float pixelHeight) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace atlas
