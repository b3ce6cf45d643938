#include "racers/PositionWatch.h"

namespace racer {

engine::Vector3 PositionWatch::Read(const engine::Transform& t) {
    // The clock is read before the position: anything stamped while reading counts as later.
    readAt_ = engine::Transform::placementClock();
    position_ = t.position();
    return position_;
}

}  // namespace racer
