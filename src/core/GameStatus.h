#pragma once
// GameStatus: the race status of one level; it only moves forward (Game::SetGameStatus).

namespace racer {

enum class GameStatus {
    WAITIING = 0,      // level entered, countdown running, racers held
    GAMING = 1,        // race running
    READY_SETTLE = 2,  // the player's race has ended, the result is pending
    SETTLE = 3,        // result decided and announced (GAME_OVER)
};

}  // namespace racer
