#include "Sprite.h"

#include <cassert>
#include <climits>
#include <fstream>
#include <iterator>

#include <stb/stb_image.h>  // PNG decoding (Debian's libstb provides the implementation)

#include "../engine/Log.h"

namespace engine {

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : Asset(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {
    assert(width >= 0 && height >= 0 &&
           pixels_.size() == std::size_t(width) * std::size_t(height) * 4 &&
           "Sprite pixels must hold width * height RGBA values");
}

std::unique_ptr<Sprite> Sprite::FromImageBytes(std::span<const std::uint8_t> bytes,
                                               std::string name, std::string_view source) {
    if (bytes.empty() || bytes.size() > std::size_t(INT_MAX)) {
        Log::Error(std::string(source) + ": not an image (" + std::to_string(bytes.size()) +
                   " bytes)");
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height,
                                             &channels, STBI_rgb_alpha);
    if (decoded == nullptr) {
        Log::Error(std::string(source) + ": not an image (" + stbi_failure_reason() + ")");
        return nullptr;
    }
    const std::size_t count = std::size_t(width) * std::size_t(height) * 4;
    std::vector<std::uint8_t> rgba(decoded, decoded + count);
    stbi_image_free(decoded);
    return std::make_unique<Sprite>(std::move(name), width, height, std::move(rgba));
}

std::unique_ptr<Sprite> Sprite::LoadFile(const std::string& filePath, std::string name) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        Log::Error(filePath + ": cannot open the image file");
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return FromImageBytes(bytes, std::move(name), filePath);
}

Color Sprite::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
            pixels_[i + 3] / 255.0f};
}

}  // namespace engine
