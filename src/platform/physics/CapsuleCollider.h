#pragma once
// CapsuleCollider: a capsule around `center` along one local axis.
#include <string_view>

#include "Collider.h"

namespace engine {

class CapsuleCollider final : public ComponentOf<CapsuleCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "CapsuleCollider";
    /// Local units; scaled by the larger of the two scale components across the axis.
    float radius() const { return radius_; }
    void setRadius(float radius);
    /// Total height including both caps, local units (never less than 2 * radius in effect).
    float height() const { return height_; }
    void setHeight(float height);
    /// Axis of the capsule: 0 x, 1 y, 2 z (local).
    int direction() const { return direction_; }
    void setDirection(int direction);

    ColliderKind kind() const override { return ColliderKind::Capsule; }
    void Fields(FieldVisitor& visitor) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
