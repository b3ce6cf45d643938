/*
 * Changes a computer racer's occupation by chance, weighted by the ground under it. Update lets a
 * frame through to Decide only if the racer may move and has not finished, a random draw allows it
 * and the think time has passed. Decide then reads the ground kind that the Charactor last stored
 * in onRoadType and acts only through SetOccupation, which can still ignore the request.
 */
#include "racers/AIController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "racers/Charactor.h"

namespace racer {

void AIController::Awake() {
    AI_THINK_TIME = engine::Random::Range(2.0f, 3.0f);
    // One to four frame lengths, so the first think time is counted from a slightly different
    // moment for different racers.
    LastThinkTime = engine::Time::deltaTime() * static_cast<float>(engine::Random::Range(1, 5));
}

void AIController::Start() {
    charactor = gameObject().GetComponent<Charactor>();
    if (Charactor* c = charactor.get())
        c->SetOccupation(engine::Random::Range(0, 2));
}

void AIController::Update() {
    Charactor* c = charactor.get();
    if (c == nullptr || !c->isCanMove || c->isReachEnd)
        return;
    // A decision is attempted on 51 frames in 100: a short random lag after the think time.
    if (engine::Random::Range(0, 100) > 50)
        return;
    const double now = engine::Time::time();
    if (!(now - LastThinkTime > AI_THINK_TIME))
        return;
    LastThinkTime = now;
    Decide();
}

void AIController::Decide() {
    // Dereferenced without a test: Update has just checked the reference, and a new caller must do
    // the same.
    Charactor& c = *charactor;
    // Counts also when the draws below leave the occupation as it is.
    ++decisions_;
    // r (and r2) are drawn fresh for each decision on a hazard segment.
    switch (c.onRoadType) {
        case roadtype::kGeneral:
            c.SetOccupation(engine::Random::Range(0, 2));
            break;
        case roadtype::kPatient:
            // Draws 51 to 99, 49 in 100, pick the doctor. On a draw of 30 a doctor stays one,
            // while another racer draws again between firefighter and police.
            if (engine::Random::Range(0, 100) >= 51) {
                c.SetOccupation(occupation::kDoctor);
            } else if (c.occupationId != occupation::kDoctor) {
                const int r2 = engine::Random::Range(0, 100);
                c.SetOccupation(r2 >= 51 ? occupation::kFirefighter : occupation::kPolice);
            }
            break;
        case roadtype::kRobber:
            if (engine::Random::Range(0, 100) >= 51) {
                c.SetOccupation(occupation::kPolice);
            } else if (c.occupationId != occupation::kPolice) {
                c.SetOccupation(engine::Random::Range(0, 2) == 0 ? occupation::kFirefighter
                                                                 : occupation::kDoctor);
            }
            break;
        case roadtype::kFire:
            if (engine::Random::Range(0, 100) >= 51) {
                c.SetOccupation(occupation::kFirefighter);
            } else if (c.occupationId != occupation::kFirefighter) {
                c.SetOccupation(engine::Random::Range(0, 2) == 0 ? occupation::kDoctor
                                                                 : occupation::kPolice);
            }
            break;
        default:
            break;
    }
}

}  // namespace racer
