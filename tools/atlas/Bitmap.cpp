/*
 * Draws shapes into a float RGBA image and writes it out as PNG. Fill samples a shape's signed
 * distance at each pixel, turns it into coverage and hands the paint's colour to Blend; Shadow is
 * a Fill with a shifted shape and a wide edge. Pixels are kept with colour already multiplied by
 * alpha, so Blend and Composite can layer with one simple formula. Mute and Bytes divide the alpha
 * out again, because they need the plain colour.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_image_write.h>  // PNG writer (Debian's libstb provides the implementation)

namespace atlas {

Paint Solid(Rgba c) {
    return [c](Vec2) { return c; };
}

// The mix runs from 0 at y0 to 1 at y1: with y0 = 10 and y1 = 30, a point at y = 15 gets 0.25. The
// two heights must differ.
Paint VerticalGradient(float y0, float y1, Rgba top, Rgba bottom) {
    return [=](Vec2 p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

Paint RadialGradient(Vec2 center, float radius, Rgba inner, Rgba outer) {
    return [=](Vec2 p) { return Mix(inner, outer, glm::length(p - center) / radius); };
}

Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height), Rgba(0)) {}

// There is no bounds check, so x and y must lie inside the image, as Fill's loops ensure.
// Half-transparent paint on an opaque pixel gives alpha 0.5 + 1 * 0.5 = 1, so opaque stays opaque.
void Bitmap::Blend(int x, int y, Rgba color, float coverage) {
    const float a = std::clamp(color.a * coverage, 0.0f, 1.0f);
    if (a <= 0)
        return;
    Rgba& dst = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    const Rgba src(color.r * a, color.g * a, color.b * a, a);
    dst = src + dst * (1 - a);
}

void Bitmap::Fill(const Shape& shape, const Paint& paint, float softness) {
    // The lower limit keeps the division below away from zero and gives a nearly hard edge.
    softness = std::max(softness, 1e-3f);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            const float d = shape(p);
            // Distance is negative inside the shape. With softness 2, d = -1 gives full coverage,
            // d = 0 gives half and d = 1 gives none, so the edge is centred on the outline.
            const float coverage = std::clamp(0.5f - d / softness, 0.0f, 1.0f);
            if (coverage > 0)
                Blend(x, y, paint(p), coverage);
        }
    }
}

void Bitmap::Shadow(const Shape& shape, Vec2 offset, float blur, Rgba color) {
    Fill(Translate(shape, offset), Solid(color), blur);
}

void Bitmap::Composite(const Bitmap& over) {
    // Pixels pair up by index, so the images line up only when their widths match; the loop ends
    // with the shorter one.
    for (std::size_t i = 0; i < pixels_.size() && i < over.pixels_.size(); ++i) {
        const Rgba& src = over.pixels_[i];
        pixels_[i] = src + pixels_[i] * (1 - src.a);
    }
}

void Bitmap::Mute(float desaturate, float darken) {
    for (Rgba& p : pixels_) {
        // Empty pixels have no colour to recover, and skipping them avoids dividing by zero.
        if (p.a <= 0)
            continue;
        Rgba straight(p.r / p.a, p.g / p.a, p.b / p.a, p.a);
        straight = Darker(Desaturate(straight, desaturate), darken);
        p = Rgba(straight.r * p.a, straight.g * p.a, straight.b * p.a, p.a);
    }
}

// PNG stores colour not multiplied by alpha. A stored red of 0.25 at alpha 0.5 becomes 0.5, and
// 127.5 rounds to byte 128.
std::vector<unsigned char> Bitmap::Bytes() const {
    std::vector<unsigned char> out;
    out.reserve(pixels_.size() * 4);
    for (const Rgba& p : pixels_) {
        const Rgba straight = p.a > 0 ? Rgba(p.r / p.a, p.g / p.a, p.b / p.a, p.a) : Rgba(0);
        for (int c = 0; c < 4; ++c)
            out.push_back(static_cast<unsigned char>(
                std::lround(std::clamp(straight[c], 0.0f, 1.0f) * 255.0f)));
    }
    return out;
}

bool Bitmap::WritePng(const std::string& path) const {
    const std::vector<unsigned char> bytes = Bytes();
    // The last argument is the bytes per row; rows are packed, so it is four per pixel. The writer
    // returns 0 on failure, which becomes false.
    return stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
}

}  // namespace atlas
