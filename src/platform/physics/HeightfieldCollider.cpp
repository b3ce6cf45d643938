/*
 * Keeps a view of a terrain's height grid together with its scaled height bounds, and interpolates
 * heights on it. SetHeights accepts or rejects a grid, then runs HeightsChanged, which refreshes
 * the bounds and marks the collider changed. A rejected grid leaves the same state as a cleared
 * one, so the other methods only test for empty samples.
 */
#include "HeightfieldCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../assets/FieldVisitor.h"
#include "../engine/Log.h"

namespace engine {

void HeightfieldCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
}

void HeightfieldCollider::SetHeights(std::span<const float> heights, int rows, int cols,
                                     Vector3 scale) {
    if (heights.empty()) {
        heights_ = {};
        rows_ = cols_ = 0;
    } else if (rows < 2 || cols < 2 || heights.size() != std::size_t(rows) * std::size_t(cols)) {
        Log::Error("HeightfieldCollider on " + name() + ": " + std::to_string(heights.size()) +
                   " heights do not form a grid of " + std::to_string(rows) + " x " +
                   std::to_string(cols) + " (at least 2 x 2); the collider has no shape");
        heights_ = {};
        rows_ = cols_ = 0;
    } else {
        heights_ = heights;
        rows_ = rows;
        cols_ = cols;
    }
    // Stored before HeightsChanged, which multiplies the bounds by scale_.y.
    scale_ = scale;
    HeightsChanged();
}

void HeightfieldCollider::HeightsChanged() {
    if (heights_.empty()) {
        minHeight_ = maxHeight_ = 0;
    } else {
        const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
        // A negative scale_.y swaps the ends: samples 1 to 3 at -2 give -2 and -6, so the minimum
        // is -6.
        minHeight_ = std::min(*lo * scale_.y, *hi * scale_.y);
        maxHeight_ = std::max(*lo * scale_.y, *hi * scale_.y);
    }
    MarkChanged();
}

float HeightfieldCollider::SampleLocalHeight(float x, float z) const {
    if (heights_.empty() || scale_.x == 0 || scale_.z == 0)
        return 0;
    const float c = std::clamp(x / scale_.x, 0.0f, float(cols_ - 1));
    const float r = std::clamp(z / scale_.z, 0.0f, float(rows_ - 1));
    // Stops one short of the last column so that c0 + 1 exists: with 5 columns, c = 4 gives c0 = 3
    // and fx = 1.
    const int c0 = std::min(int(c), cols_ - 2);
    const int r0 = std::min(int(r), rows_ - 2);
    const float fx = c - float(c0);
    const float fz = r - float(r0);
    auto at = [this](int col, int row) { return heights_[std::size_t(row) * cols_ + col]; };
    const float h00 = at(c0, r0), h10 = at(c0 + 1, r0), h01 = at(c0, r0 + 1),
                h11 = at(c0 + 1, r0 + 1);
    // Triangles split along the diagonal from (c0, r0) to (c0 + 1, r0 + 1).
    const float h = fx >= fz ? h00 + fx * (h10 - h00) + fz * (h11 - h10)
                             : h00 + fz * (h01 - h00) + fx * (h11 - h01);
    return h * scale_.y;
}

}  // namespace engine
