/*
 * Samples a curve by evaluating the Bernstein sum at rising values of t, with the binomial weights
 * worked out anew for each sample.
 */
#include "support/Bezeir.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace racer {

std::vector<engine::Vector3> Bezeir::draw_bezier_curves(std::span<const engine::Vector3> points,
                                                        int count, float step) {
    count = std::min(count, static_cast<int>(points.size()));
    std::vector<engine::Vector3> curve;
    // The result always holds at least this point. With no control points the sum is empty and
    // gives (0, 0.5, 0).
    curve.push_back(bezier_interpolation_func(0, points, count));
    if (count < 2)
        return curve;
    // A step that never advances t would sample for ever.
    if (!(step > 0)) {
        engine::Log::Warning("Bezeir: step " + std::to_string(step) +
                             " does not advance; only t = 0 is sampled");
        return curve;
    }
    // Rounding in the repeated addition decides whether the end point is reached: step 0.25 is
    // exact and ends at t = 1, while ten additions of 0.1 in single precision pass 1 slightly, so
    // the last sample is near 0.9.
    for (float t = step; t <= 1; t += step)
        curve.push_back(bezier_interpolation_func(t, points, count));
    return curve;
}

engine::Vector3 Bezeir::bezier_interpolation_func(float t, std::span<const engine::Vector3> points,
                                                  int count) {
    count = std::min(count, static_cast<int>(points.size()));
    const int n = count - 1;
    float x = 0;
    float z = 0;
    for (int k = 0; k <= n; ++k) {
        const auto c = static_cast<float>(static_cast<double>(calc_combination_number(n, k)));
        // Single-precision products in this order; powf gives 0^0 = 1.
        const float a = ::powf(1 - t, static_cast<float>(n - k));
        const float b = ::powf(t, static_cast<float>(k));
        const auto& p = points[static_cast<std::size_t>(k)];
        x += p.x * c * a * b;
        z += p.z * c * a * b;
    }
    return {x, 0.5f, z};
}

std::uint64_t Bezeir::calc_combination_number(int n, int k) {
    if (n < 0 || k < 0 || k > n)
        return 0;
    std::vector<std::uint64_t> row(static_cast<std::size_t>(n) + 1, 0);
    row[0] = 1;
    for (int i = 1; i <= n; ++i) {
        // Going right to left keeps row[j - 1] at its previous-row value. For n = 3 the row grows
        // 1 1, 1 2 1, 1 3 3 1, so k = 1 gives 3.
        for (int j = i; j >= 1; --j)
            row[static_cast<std::size_t>(j)] += row[static_cast<std::size_t>(j - 1)];
    }
    return row[static_cast<std::size_t>(k)];
}

}  // namespace racer
