#include "support/Util.h"

#include "platform/engine/Random.h"

namespace racer {

int Util::getRandomItemId(std::span<const float> array) {
    if (array.empty())
        return 0;
    float total = 0;
    for (float weight : array)
        total += weight;
    const float draw = engine::Random::Range(0.0f, total);  // both ends included
    // The running sum adds the same weights in the same order as the total, so the last
    // non-zero entry reaches the total exactly and a draw of the total still lands.
    float sum = 0;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i] == 0)
            continue;
        sum += array[i];
        if (sum >= draw)
            return static_cast<int>(i);
    }
    return 0;
}

engine::Color Util::Color01(float r, float g, float b, float a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

}  // namespace racer
