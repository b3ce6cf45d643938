#include "Sprite.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <fstream>

#include <stb/stb_image.h>  // PNG decoding (Debian's libstb provides the implementation)

#include "../engine/Log.h"

namespace engine {

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : Asset(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {
    assert(width >= 0 && height >= 0 &&
           pixels_.size() == std::size_t(width) * std::size_t(height) * 4 &&
           "Sprite pixels must hold width * height RGBA values");
}

namespace {

// The CRC-32 of PNG chunks, eight bytes a step: table k holds the CRC of a byte followed by k
// zero bytes, so eight lookups advance the CRC over eight bytes at once (the same value as one
// lookup per byte, for a third of the work: every sprite of an atlas is checked whole on load).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

const CrcTables& CrcTablesOnce() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::size_t k = 1; k < t.size(); ++k) {
            for (std::uint32_t n = 0; n < 256; ++n)
                t[k][n] = t[0][t[k - 1][n] & 0xFFu] ^ (t[k - 1][n] >> 8);
        }
        return t;
    }();
    return tables;
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    const CrcTables& t = CrcTablesOnce();
    std::uint32_t c = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
        const std::uint32_t low = LittleEndian32(p) ^ c;
        const std::uint32_t high = LittleEndian32(p + 4);
        c = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
            t[4][low >> 24] ^ t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^
            t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    for (; left > 0; --left, ++p)
        c = t[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// A PNG laid out whole: the signature, then chunks that each fit and match their checksum,
// the header first, image data, and the end chunk last.
bool WholePng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
        return false;
    std::size_t at = 8;
    bool first = true;
    bool data = false;
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = BigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 12)
            return false;
        const std::span<const std::uint8_t> typed = bytes.subspan(at + 4, 4 + std::size_t(length));
        if (Crc32(typed) != BigEndian32(&bytes[at + 8 + length]))
            return false;
        const std::string_view type(reinterpret_cast<const char*>(typed.data()), 4);
        if (first != (type == "IHDR"))
            return false;
        first = false;
        data = data || type == "IDAT";
        at += 12 + std::size_t(length);
        if (type == "IEND")
            return data && at == bytes.size();
    }
    return false;
}

}  // namespace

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
    if (WholePng(bytes) &&
        stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels) != 0 &&
        width > 0 && height > 0) {
        auto sprite = std::make_unique<Sprite>(std::move(name), 0, 0, std::vector<std::uint8_t>());
        sprite->width_ = width;
        sprite->height_ = height;
        sprite->encoded_.assign(bytes.begin(), bytes.end());
        sprite->source_ = std::string(source);
        return sprite;
    }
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
    // The whole file in one read (byte by byte through a stream iterator costs more than the
    // checks of the image).
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(size > 0 ? std::size_t(size) : 0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        Log::Error(filePath + ": cannot read the image file");
        return nullptr;
    }
    return FromImageBytes(bytes, std::move(name), filePath);
}

void Sprite::Decode() const {
    if (encoded_.empty())
        return;
    const std::vector<std::uint8_t> bytes = std::move(encoded_);
    encoded_.clear();
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height,
                                             &channels, STBI_rgb_alpha);
    const std::size_t count = std::size_t(width_) * std::size_t(height_) * 4;
    if (decoded == nullptr || width != width_ || height != height_) {
        // Checksums that hold over data that does not inflate: a clear, blank image.
        Log::Error(source_ + ": not an image (" +
                   (decoded == nullptr ? std::string(stbi_failure_reason()) : "size changed") +
                   ")");
        pixels_.assign(count, 0);
    } else {
        pixels_.assign(decoded, decoded + count);
    }
    stbi_image_free(decoded);
}

std::span<const std::uint8_t> Sprite::pixels() const {
    Decode();
    return pixels_;
}

Color Sprite::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    Decode();
    const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
            pixels_[i + 3] / 255.0f};
}

}  // namespace engine
