#pragma once
// GameLaunch: the component the game's scene starts with. On creation it adds the managers to its
// own scene object in the fixed order ResManager, SaveManager, EventManager, DataManager,
// UIManager, Game; before its first frame it asks Game to enter the current level.
//
// UIManager lives in the race-display library (above this one), so it is added by its registered
// type name "UIManager"; an app that did not register it gets a logged error and no window
// manager. The same holds for the racer and display components Game adds by name.
#include <string_view>

#include "core/SceneSingleton.h"

namespace racer {

class GameLaunch final : public SceneSingleton<GameLaunch> {
public:
    static constexpr std::string_view kTypeName = "GameLaunch";
    static constexpr int kTargetFrameRate = 300;

    void Awake() override;
    void Start() override;
};

}  // namespace racer
