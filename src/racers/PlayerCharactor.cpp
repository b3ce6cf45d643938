#include "racers/PlayerCharactor.h"

#include "core/Game.h"

namespace racer {

void PlayerCharactor::Update() {
    Charactor::Update();
    const bool finalPose = charactorStatus == CharactorStatus::DIE ||
                           charactorStatus == CharactorStatus::WIN_POSE ||
                           charactorStatus == CharactorStatus::LOSE_POSE;
    const bool finished = isReachEnd && !isAI;
    if (!finalPose && !finished)
        return;
    // Asked every frame from here on; the level controller only moves forward, so once counts.
    if (Game* game = Game::Instance())
        game->SetGameStatus(GameStatus::READY_SETTLE);
}

}  // namespace racer
