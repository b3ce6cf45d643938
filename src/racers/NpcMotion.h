#pragma once
// Shared arithmetic of the patients' and robbers' timed runs to their end markers.
#include <cmath>

#include "platform/engine/Math.h"

namespace racer {

struct NpcMotion {
    /// Speed (units per second) at which an NPC `npcToGoal` units from its goal arrives there
    /// just as a racer `racerToMark` units from its mark, running at `racerSpeed`, reaches that
    /// mark: npcToGoal / (racerToMark / racerSpeed). A racer standing still gives 0; a racer
    /// already at its mark gives the speed that covers the NPC's distance in this frame (`dt`).
    static float TimedSpeed(float npcToGoal, float racerToMark, float racerSpeed, float dt);
    /// In line: every patient and robber measures its racer's distance at every frame.
    static float Distance(const engine::Vector3& a, const engine::Vector3& b) {
        const engine::Vector3 d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    NpcMotion() = delete;
};

}  // namespace racer
