#include "racers/FacingAxes.h"

#include <cstring>

#include "platform/engine/Transform.h"

namespace racer {

void FacingAxes::Refresh(const engine::Transform& t) {
    if (t.parent() != nullptr) {
        known_ = false;
        forward_ = t.forward();
        up_ = t.up();
        return;
    }
    // A root's world rotation is its local one: equal bits give the very same products.
    const engine::Quaternion& now = t.localRotation();
    if (known_ && std::memcmp(&now, &rotation_, sizeof now) == 0)
        return;
    rotation_ = now;
    forward_ = t.forward();
    up_ = t.up();
    known_ = true;
}

}  // namespace racer
