#pragma once
// Bezeir: samples a Bezier curve through control points in the ground plane (y fixed at 0.5), in
// single precision exactly as the formula below is written.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace racer {

struct Bezeir {
    /// Points at t = 0, step, 2*step, ... (t summed by repeated addition) while t <= 1; only
    /// t = 0 when count < 2. Uses the first `count` entries of `points`.
    static std::vector<engine::Vector3> draw_bezier_curves(std::span<const engine::Vector3> points,
                                                           int count, float step);
    /// x = sum_k points[k].x * C(n,k) * (1-t)^(n-k) * t^k (z likewise), n = count - 1, y = 0.5.
    static engine::Vector3 bezier_interpolation_func(float t,
                                                     std::span<const engine::Vector3> points,
                                                     int count);
    /// C(n, k) from a row of Pascal's triangle.
    static std::uint64_t calc_combination_number(int n, int k);

    Bezeir() = delete;
};

}  // namespace racer
