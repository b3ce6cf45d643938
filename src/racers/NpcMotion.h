#pragma once
// Shared arithmetic of the patients' and robbers' timed runs to their end markers.
#include "platform/engine/Math.h"

namespace racer {

struct NpcMotion {
    /// Speed (units per second) at which an NPC `npcToGoal` units from its goal arrives there
    /// just as a racer `racerToMark` units from its mark, running at `racerSpeed`, reaches that
    /// mark: npcToGoal / (racerToMark / racerSpeed). A racer standing still gives 0; a racer
    /// already at its mark gives the speed that covers the NPC's distance in this frame (`dt`).
    static float TimedSpeed(float npcToGoal, float racerToMark, float racerSpeed, float dt);
    static float Distance(const engine::Vector3& a, const engine::Vector3& b);

    NpcMotion() = delete;
};

}  // namespace racer
