#pragma once
// RaceUiWorld: a small scene for the race display's tests: a "Canvas", the managers on one
// launch object in their launch order (no GameLaunch, so no level is entered by itself), a
// player's racer registered with the level controller, and the display made the way the level
// controller makes it. Frames step at a fixed 1/60 s; logs are captured.
#include <memory>
#include <string>
#include <string_view>

#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace racer {

class Charactor;
class MainUI;

class RaceUiWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    /// A fresh application on a new temporary data folder, or on `dataDir` when given (a
    /// "restart" on the same stored data).
    explicit RaceUiWorld(std::string dataDir = {});
    ~RaceUiWorld();
    RaceUiWorld(const RaceUiWorld&) = delete;
    RaceUiWorld& operator=(const RaceUiWorld&) = delete;

    engine::Application& app() { return *app_; }
    engine::Scene& scene() { return app_->scene(); }
    engine::GameObject& canvas() { return *canvas_; }
    Game& game();
    const std::string& dataDir() const { return dataDir_; }
    engine::LogCapture& logs() { return *logs_; }

    void Step(int frames = 1);
    /// Steps whole frames until at least `seconds` of game time have passed.
    void StepSeconds(float seconds);

    /// The player's racer template with a Charactor, entered as the level controller's player
    /// (players[0]); it stands still (no GAMING needed by the tests that use it).
    Charactor& AddPlayer();
    /// The race display: "GUI/main_ui" under "Canvas" with a MainUI added, stored in main_ui.
    MainUI& OpenDisplay();
    engine::GameObject& display();

    /// The descendant of the display (or of `root`) with this name; fails the test if missing.
    engine::GameObject& Child(std::string_view name);
    static engine::GameObject* Find(engine::GameObject& root, std::string_view name);
    /// Presses the named button of the display from code; whether its subscribers ran.
    bool Click(std::string_view name);

private:
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::unique_ptr<engine::LogCapture> logs_;
    std::unique_ptr<engine::Application> app_;
    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<engine::GameObject> launch_;
};

/// Sprite name of the display child's image ("" without a sprite).
std::string SpriteOf(engine::GameObject& object);
/// The text of the object's Text component.
std::string TextOf(engine::GameObject& object);

}  // namespace racer
