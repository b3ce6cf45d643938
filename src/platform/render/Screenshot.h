#pragma once
// Screenshot: the pixels of the frame just drawn (read back with glReadPixels before the swap),
// rows flipped to run from the top, and saved as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "../engine/Math.h"

namespace engine {

class Screenshot {
public:
    Screenshot() = default;
    Screenshot(int width, int height, std::vector<std::uint8_t> rgba);

    /// Reads the current framebuffer (the window's drawable) of `size` pixels.
    static Screenshot Capture(Vector2 size);
    /// Loads a PNG (tests compare saved frames); empty when unreadable.
    static Screenshot LoadPng(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return rgba_.empty(); }
    /// RGBA bytes, rows from the top of the image down.
    const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    /// The colour at screen pixel (x, y), origin at the lower-left as the interface counts;
    /// transparent black outside the image.
    Color At(int x, int y) const;
    /// Writes a PNG; false (and a logged error naming the file) when it cannot.
    bool SavePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace engine
