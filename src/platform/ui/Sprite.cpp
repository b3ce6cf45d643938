#include "Sprite.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>  // carry-less multiplication for the PNG checksums
#endif

#include <stb/stb_image.h>  // PNG decoding (Debian's libstb provides the implementation)

#include "../assets/FileBytes.h"
#include "../engine/Log.h"

namespace engine {

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : Asset(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {
    assert(width >= 0 && height >= 0 &&
           pixels_.size() == std::size_t(width) * std::size_t(height) * 4 &&
           "Sprite pixels must hold width * height RGBA values");
}

namespace {

// The PNG checksum (CRC-32, reflected polynomial 0xEDB88320) eight bytes a step: table k
// holds the remainder of a byte followed by k zero bytes, so one lookup per byte of an
// 8-byte word replaces eight dependent shifts (the same remainder as the bytewise loop).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
    CrcTables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (std::uint32_t n = 0; n < 256; ++n) {
        for (std::size_t k = 1; k < 8; ++k)
            t[k][n] = t[0][t[k - 1][n] & 0xFFu] ^ (t[k - 1][n] >> 8);
    }
    return t;
}
constexpr CrcTables kCrcTables = MakeCrcTables();

// The running remainder over `bytes`, eight bytes a step through the tables.
std::uint32_t CrcTableSteps(std::uint32_t c, const std::uint8_t* p, std::size_t n) {
    const CrcTables& t = kCrcTables;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                      std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        c = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        c = t[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// The same remainder by carry-less multiplication: the bytes are folded 64 a step into four
// 128-bit lanes, the lanes into one, and that is reduced to 32 bits (folding constants x^k mod P
// of the reflected polynomial, then a Barrett reduction). Several times the tables' pace on an
// atlas's image data. CrcFolded takes at least 64 bytes, a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) __m128i Load128(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
// One fold of a lane by the pair of constants in `k`, taking in `next`.
__attribute__((target("pclmul,sse4.1"))) __m128i Fold(__m128i lane, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}
__attribute__((target("pclmul,sse4.1"))) std::uint32_t CrcFolded(std::uint32_t crc,
                                                                 const std::uint8_t* p,
                                                                 std::size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i x1 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = Load128(p + 16);
    __m128i x3 = Load128(p + 32);
    __m128i x4 = Load128(p + 48);
    for (p += 64, n -= 64; n >= 64; p += 64, n -= 64) {
        x1 = Fold(x1, k1k2, Load128(p));
        x2 = Fold(x2, k1k2, Load128(p + 16));
        x3 = Fold(x3, k1k2, Load128(p + 32));
        x4 = Fold(x4, k1k2, Load128(p + 48));
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; n >= 16; p += 16, n -= 16)
        x1 = Fold(x1, k3k4, Load128(p));
    // 128 bits to 64, then Barrett reduction to the 32-bit remainder.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                       _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5k0, 0x00));
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), poly, 0x00);
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, quotient), 1));
}

bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
#if defined(__x86_64__)
    if (n >= 64 && CanFold()) {
        const std::size_t folded = n & ~std::size_t{15};
        c = CrcFolded(c, p, folded);
        p += folded;
        n -= folded;
    }
#endif
    return CrcTableSteps(c, p, n) ^ 0xFFFFFFFFu;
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
    return FromEncoded(bytes, nullptr, std::move(name), source);
}

std::unique_ptr<Sprite> Sprite::FromEncoded(std::span<const std::uint8_t> bytes,
                                            std::unique_ptr<std::uint8_t[]> owned, std::string name,
                                            std::string_view source) {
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
        if (owned == nullptr) {
            owned = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
            std::copy(bytes.begin(), bytes.end(), owned.get());
        }
        sprite->encoded_ = std::move(owned);
        sprite->encodedSize_ = bytes.size();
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
    // The whole file in one read into a buffer that is not cleared first and that the sprite
    // keeps as it is until it decodes (no stream buffer, no second copy).
    std::optional<FileBytes> file = FileBytes::Read(filePath);
    if (!file) {
        Log::Error(filePath + ": cannot open the image file");
        return nullptr;
    }
    const std::size_t count = file->size();
    std::unique_ptr<std::uint8_t[]> bytes = file->Release();
    const std::span<const std::uint8_t> view(bytes.get(), count);
    return FromEncoded(view, std::move(bytes), std::move(name), filePath);
}

void Sprite::Decode() const {
    if (encoded_ == nullptr)
        return;
    const std::unique_ptr<std::uint8_t[]> bytes = std::move(encoded_);
    const std::size_t size = std::exchange(encodedSize_, 0);
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded =
        stbi_load_from_memory(bytes.get(), int(size), &width, &height, &channels, STBI_rgb_alpha);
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
