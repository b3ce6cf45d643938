#pragma once
// FacingAxes: a transform's forward and up axes, worked out again only when its rotation may
// have changed. A racer asks for both every frame but turns a handful of times a race; for a
// root transform the remembered axes stand while its local rotation keeps the same bits (the
// axes are products of that rotation alone), anything below a parent is worked out each time.
#include <cstring>

#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace racer {

class FacingAxes {
public:
    /// Brings the axes up to date with `t`; they are then what t.forward() and t.up() give.
    void Refresh(const engine::Transform& t) {
        // A root's world rotation is its local one: equal bits give the very same products.
        if (known_ && t.parent() == nullptr &&
            std::memcmp(&t.localRotation(), &rotation_, sizeof rotation_) == 0) {
            return;
        }
        WorkOut(t);
    }
    const engine::Vector3& forward() const { return forward_; }
    const engine::Vector3& up() const { return up_; }

private:
    void WorkOut(const engine::Transform& t);

    bool known_ = false;  // the axes were worked out from `rotation_` of a root transform
    engine::Quaternion rotation_{1, 0, 0, 0};
    engine::Vector3 forward_{0, 0, 1};
    engine::Vector3 up_{0, 1, 0};
};

}  // namespace racer
