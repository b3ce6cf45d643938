#include "racers/FacingAxes.h"

namespace racer {

void FacingAxes::WorkOut(const engine::Transform& t) {
    forward_ = t.forward();
    up_ = t.up();
    // Below a parent the axes follow the parent's turns too: they are worked out at every ask.
    known_ = t.parent() == nullptr;
    if (known_)
        rotation_ = t.localRotation();
}

}  // namespace racer
