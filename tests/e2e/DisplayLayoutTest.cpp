// The race display of the real game scene on phone screens held upright and sideways: every
// control a player reads or presses lies on the screen and a press at its centre reaches it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Game.h"
#include "core/GameStatus.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiLayout.h"
#include "racers/Charactor.h"
#include "support/TransformExtensions.h"
#include "ui/GameRegistration.h"

namespace racer {
namespace {

// Loads the real game scene at one phone screen size per case and checks that the display's
// elements lie on the screen and its shown buttons can be pressed. The fixture starts an
// application on a temporary data folder, sets the size and steps a few frames; the tests then
// look elements up by name under the display and pass them to one shared check. The first test
// takes the display as it opens, the second brings about a won race and takes the result view.
struct ScreenCase {
    // Becomes the last part of the test's name, so gtest needs it unique and made of letters,
    // digits and underscores.
    const char* what;
    float width;
    float height;
};

class DisplayLayoutTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "display-XXXXXX").string();
        // mkdtemp fills in the X's inside pattern and returns a pointer into it, so dataDir_ takes
        // its own copy before pattern goes away.
        dataDir_ = mkdtemp(pattern.data());
        engine::Log::SetConsoleEnabled(false);
        RegisterAllComponents();
        engine::ApplicationOptions options;
        options.contentDir = RACER_CONTENT_DIR;
        options.dataDir = dataDir_;
        app_ = std::make_unique<engine::Application>(options);
        RegisterLoaders(*app_);
        ASSERT_TRUE(app_->scene().LoadScene("Scenes/Game"));
        // Set before the frames below, so that they already run at the tested size.
        engine::Screen::SetSize({GetParam().width, GetParam().height});
        Step(3);
        ASSERT_NE(Game::Instance(), nullptr);
        ASSERT_TRUE(Game::Instance()->main_ui);
    }
    void TearDown() override {
        // The application goes before its data folder is deleted, so nothing is still using the
        // files.
        app_.reset();
        engine::Log::SetConsoleEnabled(true);
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            app_->Step(1.0f / 60.0f);
    }
    /// A descendant by name, or by "parent/child" for names the display uses twice.
    engine::GameObject& Child(std::string_view path) {
        engine::Transform* t = &Game::Instance()->main_ui->transform();
        std::size_t start = 0;
        // Each part is searched beneath the element found for the part before it. For
        // "user/GoldText" the first slash is at 4, giving "user"; the next search starts at 5 and
        // finds no slash, so min ends the part at 13; start becomes 14, past the size, and the
        // loop stops.
        while (t != nullptr && start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            t = TransformExtensions::GetChildByName(*t, path.substr(start, slash - start));
            start = slash + 1;
        }
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    /// The element lies on the screen, and when it is a shown button, a press at its centre
    /// reaches that button.
    void ExpectReachable(std::string_view name) {
        engine::GameObject& object = Child(name);
        const engine::Rect rect = engine::UiLayout::ScreenRect(object);
        const engine::Vector2 screen = engine::Screen::size();
        // Allows for rounding: on a screen 1080 wide, a right edge of up to 1081 still passes.
        const float slack = 1;
        EXPECT_GE(rect.xMin(), -slack) << name;
        EXPECT_GE(rect.yMin(), -slack) << name;
        EXPECT_LE(rect.xMax(), screen.x + slack) << name;
        EXPECT_LE(rect.yMax(), screen.y + slack) << name;
        // An empty rectangle could pass the four edge checks, so the width is tested as well.
        EXPECT_GT(rect.width, 0) << name;
        // Texts, images and buttons hidden at the moment are only checked for their place.
        if (object.GetComponent<engine::Button>() == nullptr || !object.activeInHierarchy())
            return;
        auto& events = app_->scene().System<engine::UiEventSystem>();
        engine::GameObject* hit = events.RaycastAt(rect.center());
        ASSERT_NE(hit, nullptr) << name << " is covered by nothing pressable";
        // The topmost hit may be a label or image inside the button, which counts as the button
        // itself.
        EXPECT_TRUE(hit == &object || hit->transform().IsChildOf(object.transform()))
            << name << " is covered by " << hit->name();
    }

    std::string dataDir_;
    std::unique_ptr<engine::Application> app_;
};

TEST_P(DisplayLayoutTest, StartScreenControlsAreOnScreenAndPressable) {
    for (const char* name : {"StartButton", "setupBtn", "user/GoldText", "user/GoldImage",
                             "LevelText", "LvlProgress"}) {
        ExpectReachable(name);
    }
    for (const char* name : {"role_0", "role_1", "role_2"})
        ExpectReachable(name);
}

TEST_P(DisplayLayoutTest, ResultControlsAreOnScreenAndPressable) {
    Game& game = *Game::Instance();
    auto* player = game.players.front()->GetComponent<Charactor>();
    // The result is in place before the status changes, so whatever reacts to the end of the race
    // finds a winner.
    player->isReachEnd = true;
    player->ranking = 1;
    game.SetGameStatus(GameStatus::GAMING);
    game.SetGameStatus(GameStatus::READY_SETTLE);
    // 120 frames of 1/60 s are two seconds; within them the game must go from READY_SETTLE to
    // SETTLE by itself.
    Step(120);
    ASSERT_EQ(game.gameStatus, GameStatus::SETTLE);
    for (const char* name : {"Flag", "ThreeButton", "OneButton", "user/GoldText"})
        ExpectReachable(name);
}

// The first two sizes share the 9:16 shape at different resolutions, the third is a taller 9:20,
// and the last two are 16:9 sideways.
INSTANTIATE_TEST_SUITE_P(Screens, DisplayLayoutTest,
                         ::testing::Values(ScreenCase{"Portrait1080x1920", 1080, 1920},
                                           ScreenCase{"Portrait540x960", 540, 960},
                                           ScreenCase{"TallPortrait1080x2400", 1080, 2400},
                                           ScreenCase{"Landscape1920x1080", 1920, 1080},
                                           ScreenCase{"Landscape1280x720", 1280, 720}),
                         [](const auto& tested) { return std::string(tested.param.what); });

}  // namespace
}  // namespace racer
