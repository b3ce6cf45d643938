#pragma once
// BoxCollider: an oriented box around `center`, turning with its object.
#include <string_view>

#include "Collider.h"

namespace engine {

class BoxCollider final : public ComponentOf<BoxCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "BoxCollider";
    /// Edge lengths in local units, before the object's scale.
    Vector3 size{1, 1, 1};

    ColliderKind kind() const override { return ColliderKind::Box; }
    void Fields(FieldVisitor& visitor) override;
};

}  // namespace engine
