#pragma once
// Game: the level controller. EnterLevel tears the last level down, picks and loads the map,
// places the player's and two computer racers on their start marks, points the follow camera at
// the player and opens the race display; SetGameStatus moves the race status forward only.
#include <string_view>
#include <vector>

#include "core/GameStatus.h"
#include "core/SceneSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace engine {
class FollowCamera;
}

namespace racer {

class IRacer;

class Game final : public SceneSingleton<Game> {
public:
    static constexpr std::string_view kTypeName = "Game";

    Game();
    ~Game() override;

    /// Leaves the current level and enters the next one (map from DataManager's LevelId and
    /// LastLevelId). Missing templates or scene objects are logged by name; nothing crashes.
    void EnterLevel();
    /// Same as EnterLevel().
    void EnterGameScene();
    /// Destroys the race display, the effects, the level and the racers; status back to WAITIING.
    void ResetData();
    /// Moves the status forward (an equal or earlier one is ignored). READY_SETTLE schedules
    /// SETTLE 1.5 s later on this component; SETTLE emits GAME_OVER; GAMING frees every racer.
    void SetGameStatus(GameStatus status);
    /// Tweens the follow camera's offset to `target` over `time` seconds (default ease).
    void AjustCamera(const engine::Vector3& target, float time);

    /// The racer component of a racer object (PlayerCharactor or Charactor), or nullptr.
    static IRacer* RacerOf(const engine::GameObject& racer);

    GameStatus gameStatus = GameStatus::WAITIING;
    engine::Ref<engine::GameObject> level;    // the current level's instance
    engine::Ref<engine::GameObject> main_ui;  // the race display's instance
    engine::Ref<engine::FollowCamera> cineCamera1;
    engine::Ref<engine::GameObject> CMvcam1;     // "CM vcam1"
    engine::Ref<engine::GameObject> mainCamera;  // "Main Camera"
    /// Effects spawned during a race; destroyed when the next level is entered.
    std::vector<engine::Ref<engine::GameObject>> effects;
    /// The racers: 0 the player's, then computer 1 and computer 2.
    std::vector<engine::Ref<engine::GameObject>> players;
    engine::Vector3 start_pos{0, 0, 0};  // position of "P_0"
    engine::Vector3 end_pos{0, 0, 0};    // position of "finish" under "road1"

    /// The map number chosen by the last EnterLevel (0 before the first).
    int currentMap() const { return currentMap_; }

private:
    void CreateAI();
    engine::GameObject* SpawnRacer(std::string_view path, std::string_view assetName, int k);

    engine::Ref<engine::Transform> bornPos;
    int currentMap_ = 0;
};

}  // namespace racer
