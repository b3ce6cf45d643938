#include "racers/NpcMotion.h"

#include <cmath>

namespace racer {

float NpcMotion::TimedSpeed(float npcToGoal, float racerToMark, float racerSpeed, float dt) {
    if (racerSpeed == 0)
        return 0;
    const float t = racerToMark / racerSpeed;
    if (t == 0)
        return dt > 0 ? npcToGoal / dt : 0;  // the plain quotient would be infinite
    const float s = npcToGoal / t;
    return std::isfinite(s) ? s : 0;
}

}  // namespace racer
