/*
 * Produces repeatable pseudo-random numbers from a seed. RandomStream expands the seed into four
 * state words, and its ranges and reals are all derived from NextU64, so each call moves the same
 * sequence on. The Random functions forward to the stream held by the current Application.
 */
#include "Random.h"

#include <algorithm>

#include "Application.h"

namespace engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

// xoshiro256** seeded through splitmix64, so every seed (0 included) gives a full state.
RandomStream::RandomStream(std::uint64_t seed) {
    for (std::uint64_t& s : state_)
        s = SplitMix64(seed);
}

std::uint64_t RandomStream::NextU64() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    // Saved before state_[1] changes below; the order of these steps defines the sequence.
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int RandomStream::Range(int min, int max) {
    if (max <= min)
        return min;
    // Widened before subtracting, since INT_MAX - INT_MIN does not fit in an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely (no modulo bias).
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 10 the limit ends in ...610, a multiple of 10; the six draws from there up to
    // ...615 are redrawn.
    std::uint64_t draw = NextU64();
    while (draw >= limit)
        draw = NextU64();
    return static_cast<int>(static_cast<std::int64_t>(min) +
                            static_cast<std::int64_t>(draw % span));
}

float RandomStream::value() {
    // 24 random bits over 2^24 - 1 steps: both 0 and 1 are reachable.
    constexpr float kSteps = 16777215.0f;
    return static_cast<float>(NextU64() >> 40) / kSteps;
}

float RandomStream::Range(float min, float max) {
    const float t = value();
    // Returned directly because min + (max - min) may round to something other than max.
    if (t >= 1.0f)
        return max;
    const float result = min + (max - min) * t;
    // Rounding may also step past an end. Ordering the bounds keeps clamp valid when min > max.
    return std::clamp(result, std::min(min, max), std::max(min, max));
}

void Random::InitState(std::uint64_t seed) {
    Application::Current().random() = RandomStream(seed);
}
int Random::Range(int min, int max) {
    return Application::Current().random().Range(min, max);
}
float Random::Range(float min, float max) {
    return Application::Current().random().Range(min, max);
}
float Random::value() {
    return Application::Current().random().value();
}

}  // namespace engine
