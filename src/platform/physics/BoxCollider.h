#pragma once
// BoxCollider: an oriented box around `center`, turning with its object.
#include <string_view>

#include "Collider.h"

namespace engine {

class BoxCollider final : public ComponentOf<BoxCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "BoxCollider";
    /// Edge lengths in local units, before the object's scale.
    const Vector3& size() const { return size_; }
    void setSize(const Vector3& size);

    ColliderKind kind() const override { return ColliderKind::Box; }
    void Fields(FieldVisitor& visitor) override;

private:
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
