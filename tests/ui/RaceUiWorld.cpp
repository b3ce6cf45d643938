/*
 * Builds a running application with a canvas, the managers and one launch object, then lets tests
 * add a racer, open the display and advance time by hand. The constructor prepares logging,
 * component registration and the application before it creates scene objects, and the destructor
 * takes them down in reverse. AddPlayer and OpenDisplay both store their result in the Game
 * component, which is where display(), Child and Click later find the panel. Lookup failures are
 * reported through gtest expectations, so they show up in the test that caused them.
 */
#include "RaceUiWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/ResManager.h"
#include "core/SaveManager.h"
#include "platform/assets/ResourceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "racers/Charactor.h"
#include "support/SdkHelper.h"
#include "support/TransformExtensions.h"
#include "ui/GameRegistration.h"
#include "ui/MainUI.h"
#include "ui/UIManager.h"

namespace racer {
namespace {

// mkdtemp overwrites the XXXXXX in place, which is why the pattern is a mutable string and not a
// literal. It returns null on failure, which becomes an empty string here.
std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "raceui-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

}  // namespace

RaceUiWorld::RaceUiWorld(std::string dataDir) : dataDir_(std::move(dataDir)) {
    // Only a folder made here is marked as owned. A caller's folder must outlive this world so
    // that another one can start on the same data.
    if (dataDir_.empty()) {
        dataDir_ = MakeTempDir();
        ownsDataDir_ = true;
    }
    // Capture starts before the application exists, so messages logged during its startup are
    // counted too.
    logs_ = std::make_unique<engine::LogCapture>();
    engine::Log::SetConsoleEnabled(false);
    RegisterAllComponents();
    engine::ApplicationOptions options;
    options.contentDir = RACER_CONTENT_DIR;
    options.dataDir = dataDir_;
    // A fixed seed gives every run the same random sequence.
    options.seed = 7;
    app_ = std::make_unique<engine::Application>(options);
    RegisterLoaders(*app_);

    engine::GameObject& canvas = scene().CreateGameObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    canvas_ = canvas;

    // The managers in the launch order: each may use only those added before it.
    engine::GameObject& launch = scene().CreateGameObject("Launch");
    launch.AddComponent<ResManager>();
    launch.AddComponent<SaveManager>();
    launch.AddComponent<EventManager>();
    launch.AddComponent<DataManager>();
    launch.AddComponent<UIManager>();
    launch.AddComponent<Game>();
    launch_ = launch;
    // The SDK bridge initialises analytics on the first frame, so reports reach the local sink.
    scene().CreateGameObject("SdkHelper").AddComponent<SdkHelper>();
}

RaceUiWorld::~RaceUiWorld() {
    // The application goes first, while the log capture still exists to take its last messages,
    // and the folder is removed only once nothing is using it.
    app_.reset();
    logs_.reset();
    engine::Log::SetConsoleEnabled(true);
    if (ownsDataDir_) {
        // The error_code overload keeps remove_all from throwing on a file system error, which
        // would end the process if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

Game& RaceUiWorld::game() {
    Game* game = Game::Instance();
    EXPECT_NE(game, nullptr);
    return *game;
}

void RaceUiWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        app_->Step(kDt);
}

void RaceUiWorld::StepSeconds(float seconds) {
    // The small slack absorbs rounding in the summed frame times. For 0.1 s at 1/60 s a frame, six
    // frames are enough; without the slack, a sum a hair under the target would cost a seventh.
    const double until = app_->time + seconds - 1e-6;
    while (app_->time < until)
        app_->Step(kDt);
}

Charactor& RaceUiWorld::AddPlayer() {
    // The player's template brings the three occupation models the racer switches between.
    auto* templ = app_->resources().Load<engine::GameObject>("Characters/Player");
    EXPECT_NE(templ, nullptr) << "Characters/Player is missing";
    // With the template missing, a bare object stands in, so the test fails on the expectation
    // above instead of crashing on a null pointer.
    engine::GameObject& racer =
        templ ? scene().Instantiate(*templ) : scene().CreateGameObject("Player");
    racer.setName("Player");
    auto& charactor = racer.AddComponent<Charactor>();
    charactor.id = 0;
    charactor.charactorName = "Me";
    // Inserting at the front makes this racer players[0] even if others were entered earlier.
    game().players.insert(game().players.begin(), engine::Ref<engine::GameObject>(racer));
    return charactor;
}

MainUI& RaceUiWorld::OpenDisplay() {
    auto* templ = app_->resources().Load<engine::GameObject>("GUI/main_ui");
    EXPECT_NE(templ, nullptr) << "GUI/main_ui is missing";
    engine::GameObject& ui = scene().Instantiate(*templ);
    ui.setName(templ->name());
    ui.transform().SetParent(&canvas_->transform(), false);
    ui.transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
    auto& display = ui.AddComponent<MainUI>();
    // display(), and through it Child and Click, reads the panel from here, so they work only
    // after this call.
    game().main_ui = ui;
    return display;
}

engine::GameObject& RaceUiWorld::display() {
    EXPECT_TRUE(game().main_ui);
    return *game().main_ui;
}

engine::GameObject* RaceUiWorld::Find(engine::GameObject& root, std::string_view name) {
    engine::Transform* t = TransformExtensions::GetChildByName(root.transform(), name);
    return t ? &t->gameObject() : nullptr;
}

engine::GameObject& RaceUiWorld::Child(std::string_view name) {
    engine::GameObject* found = Find(display(), name);
    EXPECT_NE(found, nullptr) << "no child " << name;
    return *found;
}

bool RaceUiWorld::Click(std::string_view name) {
    auto* button = Child(name).GetComponent<engine::Button>();
    EXPECT_NE(button, nullptr) << name << " has no Button";
    // EXPECT_NE records a failure but carries on, so the null check is still needed; a missing
    // button gives false.
    return button != nullptr && button->Click();
}

std::string SpriteOf(engine::GameObject& object) {
    auto* image = object.GetComponent<engine::Image>();
    // An object without an Image and an Image without a sprite both give an empty string.
    return image && image->sprite ? image->sprite->name() : std::string();
}

std::string TextOf(engine::GameObject& object) {
    auto* text = object.GetComponent<engine::Text>();
    return text ? text->text() : std::string();
}

}  // namespace racer
