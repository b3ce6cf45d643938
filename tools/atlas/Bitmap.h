#pragma once
// Bitmap: the RGBA canvas a sprite is painted on. Layers are composited source-over with
// anti-aliased coverage taken from a shape's signed distance.
#include <functional>
#include <string>
#include <vector>

#include "Color.h"
#include "Shape.h"

namespace atlas {

/// The colour of a fill at a pixel.
using Paint = std::function<Rgba(Vec2)>;

Paint Solid(Rgba c);
/// From `top` at y0 to `bottom` at y1 (clamped outside).
Paint VerticalGradient(float y0, float y1, Rgba top, Rgba bottom);
/// From `inner` at the centre to `outer` at `radius`.
Paint RadialGradient(Vec2 center, float radius, Rgba inner, Rgba outer);

class Bitmap {
public:
    Bitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    /// Paints `paint` where `shape` is; `softness` widens the edge (1: a crisp anti-aliased
    /// pixel edge, larger values blur, for glows and shadows).
    void Fill(const Shape& shape, const Paint& paint, float softness = 1.0f);
    void Fill(const Shape& shape, Rgba color, float softness = 1.0f) {
        Fill(shape, Solid(color), softness);
    }
    /// A soft shadow of `shape` moved by `offset`.
    void Shadow(const Shape& shape, Vec2 offset, float blur, Rgba color);
    /// Draws another bitmap of the same size over this one.
    void Composite(const Bitmap& over);
    /// Mixes every pixel towards grey and darkens it (inactive looks).
    void Mute(float desaturate, float darken);

    /// Straight-alpha RGBA bytes, rows from the top.
    std::vector<unsigned char> Bytes() const;
    bool WritePng(const std::string& path) const;

private:
    void Blend(int x, int y, Rgba color, float coverage);
    int width_;
    int height_;
    std::vector<Rgba> pixels_;  // premultiplied
};

}  // namespace atlas
