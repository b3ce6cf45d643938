#pragma once
// Util: weighted random picks and 0..255 colours.
#include <span>

#include "platform/engine/Math.h"

namespace racer {

struct Util {
    /// Index picked with probability proportional to its (non-negative) weight, drawn from the
    /// application's seeded Random; 0 for an empty array or when every weight is 0.
    static int getRandomItemId(std::span<const float> array);
    /// The colour with each channel divided by 255.
    static engine::Color Color01(float r, float g, float b, float a);

    Util() = delete;
};

}  // namespace racer
