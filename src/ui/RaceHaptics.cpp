/*
 * Polls the player's racer each frame and turns a change of its status into at most one vibration.
 */
#include "ui/RaceHaptics.h"

#include "core/DataManager.h"
#include "core/Game.h"
#include "platform/engine/GameObject.h"
#include "racers/Charactor.h"
#include "support/Vibrator.h"

namespace racer {

void RaceHaptics::Fields(engine::FieldVisitor& v) {
    v.Field("caughtIntensity", caughtIntensity,
            {"vibration strength when a robber catches the player"});
    v.Field("kickIntensity", kickIntensity, {"vibration strength when the player kicks a robber"});
}

void RaceHaptics::Update() {
    Game* game = Game::Instance();
    if (game == nullptr)
        return;
    const Charactor* player = player_.Get(*game);
    if (player == nullptr)
        return;
    const int status = static_cast<int>(player->charactorStatus);
    if (status == lastStatus_)
        return;
    // Stored before the switch is checked, so a status entered while vibration is off is used up:
    // turning it on during the same DIE gives no late pulse.
    lastStatus_ = status;
    // Vibrate on entering the status, once: a catch ends in DIE, the player's kick in KICK.
    float intensity = 0;
    if (player->charactorStatus == CharactorStatus::DIE)
        intensity = caughtIntensity;
    if (player->charactorStatus == CharactorStatus::KICK)
        intensity = kickIntensity;
    // Statuses other than DIE and KICK leave the intensity at 0 and end here, uncounted in
    // pulses_.
    if (intensity <= 0 || !DataManager::openVibrate)
        return;
    Vibrator::SetVibrator(intensity);
    ++pulses_;
}

}  // namespace racer
