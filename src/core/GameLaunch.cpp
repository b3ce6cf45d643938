#include "core/GameLaunch.h"

#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/Game.h"
#include "core/ResManager.h"
#include "core/SaveManager.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace racer {

void GameLaunch::Awake() {
    SceneSingleton::Awake();
    // A duplicate launch object is already being destroyed: it must not add managers of its own.
    if (!IsSingletonInstance())
        return;
    // The order is binding: each manager's creation work may use only the ones added before it.
    engine::GameObject& launch = gameObject();
    launch.AddComponent<ResManager>();
    launch.AddComponent<SaveManager>();
    launch.AddComponent<EventManager>();
    launch.AddComponent<DataManager>();
    if (engine::ComponentRegistry::Instance().Contains("UIManager")) {
        launch.AddComponent("UIManager");
    } else {
        engine::Log::Error("GameLaunch: \"UIManager\" is not registered; windows cannot open");
    }
    launch.AddComponent<Game>();
}

void GameLaunch::Start() {
    if (!IsSingletonInstance())
        return;
    engine::Time::setTargetFrameRate(kTargetFrameRate);
    if (Game* game = Game::Instance())
        game->EnterLevel();
}

}  // namespace racer
