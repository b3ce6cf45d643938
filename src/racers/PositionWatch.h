#pragma once
// PositionWatch: one transform's world position, read again only when it can have changed. The
// NPCs and the roads a racer returns to stand still for most of a race, yet each is asked for
// its world position every frame; while no transform from it up to its root changed its
// placement or parent since the last read (their placement versions tell), that read stands.
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace racer {

class PositionWatch {
public:
    /// What t.position() gives now. Call Forget() before asking about another transform.
    engine::Vector3 Of(const engine::Transform& t) {
        if (readAt_ == 0)
            return Read(t);
        const engine::Transform* link = &t;
        while (link != nullptr && link->placementVersion() <= readAt_)
            link = link->parent();
        return link == nullptr ? position_ : Read(t);
    }
    /// Drops the remembered read (the next Of reads the position anew).
    void Forget() { readAt_ = 0; }

private:
    engine::Vector3 Read(const engine::Transform& t);

    std::uint64_t readAt_ = 0;  // placement clock of the last read; 0: none
    engine::Vector3 position_{0, 0, 0};
};

}  // namespace racer
