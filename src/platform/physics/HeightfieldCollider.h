#pragma once
// HeightfieldCollider: a grid of height samples, the collision shape of a terrain.
//
// Layout: `heights` is row-major, rows along +z, columns along +x: sample (column c, row r) is
// heights[r * cols + c] and lies at local (c * scale.x, heights[...] * scale.y, r * scale.z)
// from the object's pivot (the terrain's corner), turned by the object's rotation (its scale is
// not applied). Each grid cell is split into two triangles along the diagonal from sample
// (c, r) to (c + 1, r + 1); a render mesh must split its quads the same way to match.
//
// The samples are not copied: the owner keeps them alive (and at the same address) for as long
// as the collider uses them, and calls HeightsChanged() after editing them in place.
#include <span>
#include <string_view>

#include "Collider.h"

namespace engine {

class HeightfieldCollider final : public ComponentOf<HeightfieldCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "HeightfieldCollider";

    /// Uses `heights` (rows * cols samples, at least 2 x 2) from now on; an empty span clears
    /// the shape. `scale`: x = column spacing, y = height multiplier, z = row spacing.
    /// A size mismatch is logged and leaves the collider without a shape.
    void SetHeights(std::span<const float> heights, int rows, int cols, Vector3 scale);
    /// Call after the samples were edited in place: the height bounds are recomputed.
    void HeightsChanged();

    std::span<const float> heights() const { return heights_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    Vector3 scale() const { return scale_; }
    /// Lowest and highest sample times scale.y (local units).
    float minHeight() const { return minHeight_; }
    float maxHeight() const { return maxHeight_; }
    /// The surface height (local units, before the pivot's y) at local (x, z) on the split
    /// triangles; positions outside the grid are clamped to its edge.
    float SampleLocalHeight(float x, float z) const;

    ColliderKind kind() const override { return ColliderKind::Heightfield; }
    /// The samples come from the owner's data, not from a template: no fields beyond the base.
    void Fields(FieldVisitor& visitor) override;

private:
    std::span<const float> heights_;
    int rows_ = 0;
    int cols_ = 0;
    Vector3 scale_{1, 1, 1};
    float minHeight_ = 0;
    float maxHeight_ = 0;
};

}  // namespace engine
