/*
 * Moves RGBA pixels between the GL framebuffer, PNG files and memory. Capture and LoadPng both end
 * in the same layout, four bytes per pixel with the top row first, so At and SavePng need not know
 * where an image came from. A size below one pixel or an unreadable file yields an empty image.
 */
#include "Screenshot.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>

#include "../engine/Log.h"
#include "Gl.h"

namespace engine {

Screenshot::Screenshot(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

Screenshot Screenshot::Capture(Vector2 size) {
    const int w = int(size.x);
    const int h = int(size.y);
    if (w <= 0 || h <= 0)
        return {};
    std::vector<std::uint8_t> bottomUp(std::size_t(w) * std::size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    gl::CheckErrors("screenshot read-back");
    // GL counts rows from the bottom; images from the top.
    std::vector<std::uint8_t> rgba(bottomUp.size());
    const std::size_t row = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        // With h = 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from GL row 0.
        std::copy_n(bottomUp.begin() + std::ptrdiff_t(std::size_t(h - 1 - y) * row), row,
                    rgba.begin() + std::ptrdiff_t(std::size_t(y) * row));
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;  // the frame is opaque whatever alpha the passes left behind
    return Screenshot(w, h, std::move(rgba));
}

Screenshot Screenshot::LoadPng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so copying w * h * 4 bytes stays in
    // bounds.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr)
        return {};
    std::vector<std::uint8_t> rgba(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return Screenshot(w, h, std::move(rgba));
}

Color Screenshot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    // In a 4 x 3 image, At(1, 0) reads stored row 2: i = (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (std::size_t(height_ - 1 - y) * std::size_t(width_) + std::size_t(x)) * 4;
    return {rgba_[i] / 255.0f, rgba_[i + 1] / 255.0f, rgba_[i + 2] / 255.0f, rgba_[i + 3] / 255.0f};
}

bool Screenshot::SavePng(const std::string& path) const {
    if (empty() ||
        stbi_write_png(path.c_str(), width_, height_, 4, rgba_.data(), width_ * 4) == 0) {
        Log::Error("screenshot: cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
