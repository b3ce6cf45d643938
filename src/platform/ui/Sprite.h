#pragma once
// Sprite: an image asset for the interface: RGBA pixels with a pivot and a pixels-per-unit
// density. The renderer uploads it once and keeps its texture id in the sprite.
// A PNG whose structure checks out (signature, header, every chunk's checksum, image data and
// end) is decoded when its pixels are first read: a headless run that never draws never pays
// for it. Anything else is decoded, or refused, as it loads.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../assets/Asset.h"
#include "../engine/Math.h"

namespace engine {

class Sprite final : public Asset {
public:
    /// `rgba` holds width*height*4 bytes, rows from the top of the image down.
    Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

    /// Decodes a PNG (or any format stb_image reads) into a sprite named `name`; nullptr and a
    /// logged error naming `source` when the bytes are not an image.
    static std::unique_ptr<Sprite> FromImageBytes(std::span<const std::uint8_t> bytes,
                                                  std::string name, std::string_view source);
    /// Reads and decodes an image file; nullptr and a logged error naming the file when it is
    /// missing or unreadable.
    static std::unique_ptr<Sprite> LoadFile(const std::string& filePath, std::string name);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Size in pixels.
    Vector2 size() const { return {float(width_), float(height_)}; }
    /// RGBA bytes, rows from the top of the image down.
    std::span<const std::uint8_t> pixels() const;
    /// The colour of pixel (x, y), y counted from the top row; each channel 0..1.
    Color PixelAt(int x, int y) const;

    /// Pivot as a fraction of the size, (0, 0) lower left; (0.5, 0.5) by default.
    Vector2 pivot{0.5f, 0.5f};
    /// Pixels of the image per world unit; with the canvas's reference of 100 a native-size
    /// image is as many canvas units wide as the image has pixels.
    float pixelsPerUnit = 100;

    /// Renderer slot: 0 until the renderer has uploaded the pixels.
    std::uint32_t textureId() const { return textureId_; }
    void setTextureId(std::uint32_t id) { textureId_ = id; }

private:
    /// FromImageBytes over `bytes`; `owned`, when given, holds them and is kept as they are
    /// (a file read once), else a kept PNG copies them.
    static std::unique_ptr<Sprite> FromEncoded(std::span<const std::uint8_t> bytes,
                                               std::unique_ptr<std::uint8_t[]> owned,
                                               std::string name, std::string_view source);
    /// Decodes the kept PNG bytes, if any are still waiting.
    void Decode() const;

    int width_ = 0;
    int height_ = 0;
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::unique_ptr<std::uint8_t[]> encoded_;  // PNG bytes not decoded yet
    mutable std::size_t encodedSize_ = 0;
    std::string source_;  // names the image in a late decoding error
    std::uint32_t textureId_ = 0;
};

}  // namespace engine
