#pragma once
// Colours of the sprite generator: straight (not premultiplied) RGBA, each channel 0..1.
#include <glm/glm.hpp>
#include <string_view>

namespace atlas {

using Vec2 = glm::vec2;
using Rgba = glm::vec4;

/// "#rrggbb" or "#rrggbbaa".
Rgba Hex(std::string_view hex);
Rgba WithAlpha(Rgba c, float a);
Rgba Mix(Rgba a, Rgba b, float t);
/// Mixes towards the colour's grey (t = 1: fully grey).
Rgba Desaturate(Rgba c, float t);
Rgba Darker(Rgba c, float amount);
Rgba Lighter(Rgba c, float amount);

}  // namespace atlas
