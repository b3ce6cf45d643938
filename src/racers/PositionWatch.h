#pragma once
// PositionWatch: one transform's world position, read again only when it can have changed. The
// NPCs and the roads a racer returns to stand still for most of a race, yet each is asked for
// its world position every frame; while no transform from it up to its root changed its
// placement or parent since the last read (their placement versions tell), that read stands.
#include <cstdint>

#include "platform/engine/Math.h"

namespace engine {
class Transform;
}

namespace racer {

class PositionWatch {
public:
    /// What t.position() gives now. Call Forget() before asking about another transform.
    engine::Vector3 Of(const engine::Transform& t);
    /// Drops the remembered read (the next Of reads the position anew).
    void Forget() { readAt_ = 0; }

private:
    std::uint64_t readAt_ = 0;  // placement clock of the last read; 0: none
    engine::Vector3 position_{0, 0, 0};
};

}  // namespace racer
