/*
 * Builds and mixes straight-alpha colours; the grey, darker and lighter variants go through Mix,
 * which clamps its weight to 0..1.
 */
#include "Color.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace atlas {

// A channel whose two digits are absent becomes 1, and alpha is read only from eight digits up:
// "#00000055" gives 85 / 255, one third.
Rgba Hex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    auto channel = [&](std::size_t i) {
        return i + 2 <= hex.size()
                   ? float(std::strtol(std::string(hex.substr(i, 2)).c_str(), nullptr, 16)) / 255.0f
                   : 1.0f;
    };
    return {channel(0), channel(2), channel(4), hex.size() >= 8 ? channel(6) : 1.0f};
}

Rgba WithAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

Rgba Desaturate(Rgba c, float t) {
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return Mix(c, {grey, grey, grey, c.a}, t);
}

Rgba Darker(Rgba c, float amount) {
    return Mix(c, {0, 0, 0, c.a}, amount);
}
Rgba Lighter(Rgba c, float amount) {
    return Mix(c, {1, 1, 1, c.a}, amount);
}

}  // namespace atlas
