#pragma once
// Random: the seeded generator of the current Application. The same seed gives the same
// sequence on every platform (the mapping to ranges is our own, not the standard library's).
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    /// Integer in [min, max): the upper bound is excluded. Returns min when max <= min.
    static int Range(int min, int max);
    /// Real in [min, max]: both ends included.
    static float Range(float min, float max);
    /// Real in [0, 1], both ends included.
    static float value();
};

/// A generator that code can own (the fire grids draw from their own stream).
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 1);
    std::uint64_t NextU64();
    int Range(int min, int max);
    float Range(float min, float max);
    float value();

private:
    std::uint64_t state_[4];
};

}  // namespace engine
