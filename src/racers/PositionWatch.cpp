#include "racers/PositionWatch.h"

#include "platform/engine/Transform.h"

namespace racer {

engine::Vector3 PositionWatch::Of(const engine::Transform& t) {
    if (readAt_ != 0) {
        const engine::Transform* link = &t;
        while (link != nullptr && link->placementVersion() <= readAt_)
            link = link->parent();
        if (link == nullptr)
            return position_;  // the whole chain stands as it stood at the last read
    }
    // The clock is read before the position: anything stamped while reading counts as later.
    readAt_ = engine::Transform::placementClock();
    position_ = t.position();
    return position_;
}

}  // namespace racer
