// The race display: role buttons, countdown, progress bar, result panel and gold reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "RaceUiWorld.h"
#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/GameStatus.h"
#include "platform/assets/ResourceStore.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "racers/Charactor.h"
#include "ui/MainUI.h"
#include "ui/UIManager.h"

namespace racer {
namespace {

struct RowCase {
    std::vector<float> widths;
    std::vector<float> expected;
};

// The expected values follow (a - (n - 1) / 2) * (width + 40). For three buttons of width 200 that
// is -1, 0 and 1 times 240; for two of width 100 it is -0.5 and 0.5 times 140. Only the button's
// own width enters, so the 120 wide middle button does not move its neighbours.
TEST(MainUIRoleRow, EachButtonUsesItsOwnWidthInTheCentredRow) {
    const std::vector<RowCase> cases = {
        {{200, 200, 200}, {-240, 0, 240}},
        {{100, 120, 100}, {-140, 0, 140}},
        {{200}, {0}},
        {{100, 100}, {-70, 70}},
    };
    for (const RowCase& c : cases) {
        const int n = static_cast<int>(c.widths.size());
        for (int a = 0; a < n; ++a) {
            EXPECT_FLOAT_EQ(MainUI::RoleButtonX(c.widths[a], n, a), c.expected[a])
                << "button " << a << " of " << n;
        }
    }
}

TEST(MainUICountSprites, CountsMapToTheirImages) {
    EXPECT_EQ(MainUI::getSpriteName(3), "ui_three");
    EXPECT_EQ(MainUI::getSpriteName(2), "ui_two");
    EXPECT_EQ(MainUI::getSpriteName(1), "ui_one");
    EXPECT_EQ(MainUI::getSpriteName(0), "ui_go");
    // Numbers outside 0 to 3 get the fallback name "one", which differs from "ui_one", the image
    // for 1.
    EXPECT_EQ(MainUI::getSpriteName(4), "one");
    EXPECT_EQ(MainUI::getSpriteName(-1), "one");
}

TEST(MainUIContent, MissingChildrenAreLoggedByNameAndTheRaceStillStarts) {
    RaceUiWorld world;
    world.AddPlayer();
    auto* templ = world.app().resources().Load<engine::GameObject>("GUI/main_ui");
    ASSERT_NE(templ, nullptr);
    // The display is built by hand, not through OpenDisplay, because the children have to be
    // removed before MainUI is added and looks for them.
    engine::GameObject& ui = world.scene().Instantiate(*templ);
    ui.transform().SetParent(&world.canvas().transform(), false);
    for (const char* name : {"Guide", "bgPanel", "LvlProgress"}) {
        world.scene().DestroyImmediate(*RaceUiWorld::Find(ui, name));
    }
    ui.AddComponent<MainUI>();
    // The game has to know this display, since it was not opened in the usual way.
    world.game().main_ui = ui;
    world.Step(2);
    for (const char* name : {"\"Guide\"", "\"bgPanel\"", "\"LvlProgress\""}) {
        EXPECT_GE(world.logs().Count(engine::LogLevel::Error, name), 1) << name;
    }
    ASSERT_TRUE(world.Click("StartButton"));
    // The countdown takes about 2 s, so 2.2 s is enough to reach the running race even with its
    // pieces missing.
    world.StepSeconds(2.2f);
    EXPECT_EQ(world.game().gameStatus, GameStatus::GAMING);
    // The Guide is normally hidden 2 s after the race starts. Stepping past that point runs the
    // same moment without a Guide; getting through it is the whole check.
    world.StepSeconds(2.2f);
}

class MainUITest : public ::testing::Test {
protected:
    void SetUp() override {
        // The player is created before the display opens, and the tests read the opening pick from
        // it.
        player = &world.AddPlayer();
        display = &world.OpenDisplay();
        world.Step(2);  // Start runs, the opening pick's scale tween begins
    }

    engine::GameObject& child(std::string_view name) { return world.Child(name); }
    int selectedCount() {
        int selected = 0;
        for (int i = 0; i < 3; ++i) {
            // The ending _0 marks the image of a selected role and _1 that of an unselected one,
            // so the selection can be counted from the sprites alone.
            if (SpriteOf(child("role_" + std::to_string(i))) ==
                "ui_role_" + std::to_string(i) + "_0")
                ++selected;
        }
        return selected;
    }
    /// Presses start and steps until the race runs; returns the count images in the order shown.
    std::vector<std::string> RunCountdown() {
        std::vector<std::string> shown;
        EXPECT_TRUE(world.Click("StartButton"));
        // The limit of 600 frames, 10 s, turns a countdown that never ends into a failed
        // expectation in the caller and not an endless loop.
        for (int frame = 0; frame < 600 && world.game().gameStatus == GameStatus::WAITIING;
             ++frame) {
            world.Step();
            engine::GameObject& image = child("CountImage");
            // An image stays up for many frames, so a name is added only when it differs from the
            // last one. A hidden image is ignored, as its sprite is not on show.
            if (image.activeInHierarchy() && (shown.empty() || shown.back() != SpriteOf(image))) {
                shown.push_back(SpriteOf(image));
            }
        }
        return shown;
    }
    /// Ends the race with the player at `ranking` and whether it reached the end; steps to SETTLE.
    void EndRace(int ranking, bool reachedEnd) {
        // The result has to be in place before the status changes, because the settling that
        // follows works from these two values.
        player->ranking = ranking;
        player->isReachEnd = reachedEnd;
        world.game().SetGameStatus(GameStatus::READY_SETTLE);
        world.StepSeconds(1.6f);
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with
        // its own checks.
        ASSERT_EQ(world.game().gameStatus, GameStatus::SETTLE);
    }
    DataManager& data() { return *DataManager::Instance(); }

    // Owns the objects that the two pointers below refer to; both dangle once the player or the
    // display is destroyed or replaced.
    RaceUiWorld world;
    Charactor* player = nullptr;
    MainUI* display = nullptr;
};

TEST_F(MainUITest, RoleButtonsAreLaidOutInACentredRow) {
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& role = child("role_" + std::to_string(i));
        EXPECT_TRUE(role.activeSelf());
        EXPECT_FLOAT_EQ(role.transform().localPosition().x, -240.0f + 240.0f * i) << "role_" << i;
    }
}

TEST_F(MainUITest, OpeningPickSelectsFirefighterOrDoctor) {
    // Gives the scale tween time to finish, so the selected button can be compared with its final
    // size of 1.25.
    world.StepSeconds(0.3f);
    ASSERT_EQ(selectedCount(), 1);
    // Either role is a valid opening pick, so the test accepts both and derives the names it
    // checks from the one it finds.
    const int picked = player->occupationId;
    ASSERT_TRUE(picked == 0 || picked == 1) << picked;
    engine::GameObject& role = child("role_" + std::to_string(picked));
    EXPECT_EQ(SpriteOf(role), "ui_role_" + std::to_string(picked) + "_0");
    EXPECT_NEAR(role.transform().localScale().x, 1.25f, 1e-4);
    EXPECT_FALSE(display->buttonsSelectable());
}

TEST_F(MainUITest, TextsShowStoredGoldAndLevel) {
    // Searched below "user" because the reward buttons have children called GoldText as well.
    EXPECT_EQ(TextOf(*RaceUiWorld::Find(child("user"), "GoldText")), "0");
    EXPECT_EQ(TextOf(child("LevelText")), "Level 1");
    EXPECT_EQ(TextOf(child("minLvlText")), "1");
    EXPECT_EQ(TextOf(child("maxLvlText")), "2");
    EXPECT_FALSE(child("bgPanel").activeSelf());
}

TEST_F(MainUITest, CountdownShowsFourImagesThenStartsTheRace) {
    const double pressedAt = world.app().time;
    const std::vector<std::string> shown = RunCountdown();
    EXPECT_EQ(shown, (std::vector<std::string>{"ui_three", "ui_two", "ui_one", "ui_go"}));
    EXPECT_EQ(world.game().gameStatus, GameStatus::GAMING);
    // Four half-second pops, each started at the end of the frame the previous one finished.
    EXPECT_NEAR(world.app().time - pressedAt, 2.0, 0.1);
    EXPECT_TRUE(player->isCanMove);
    EXPECT_FALSE(child("CountDown").activeSelf());
    EXPECT_FALSE(child("StartButton").activeSelf());
    EXPECT_FALSE(child("LevelText").activeSelf());
    EXPECT_FALSE(child("setup").activeSelf());
    EXPECT_TRUE(display->buttonsSelectable());

    EXPECT_TRUE(child("Guide").activeSelf());
    world.StepSeconds(1.9f);
    // The checks at 1.9 s and 2.1 s after the start enclose the 2 s for which the hint stays
    // visible.
    EXPECT_TRUE(child("Guide").activeSelf());
    world.StepSeconds(0.2f);
    EXPECT_FALSE(child("Guide").activeSelf());
    // The hidden hint stops pulsing and leaves its finger at rest.
    const engine::Transform& finger = child("FingerImage").transform();
    // Every frame of 2 s is checked, since a tween that was still running could pass through the
    // rest size and be missed by a single look.
    for (int frame = 0; frame < 120; ++frame) {
        world.Step();
        ASSERT_EQ(finger.localScale(), engine::Vector3(1.0f)) << "frame " << frame;
    }
}

TEST_F(MainUITest, GuideFingerPulsesWhileTheLevelWaits) {
    engine::Transform& finger = child("FingerImage").transform();
    float largest = 0;
    for (int frame = 0; frame < 90; ++frame) {
        world.Step();
        // The phase of the pulse is not known here, so the largest scale over 90 frames is kept.
        // It must come close to the peak of 1.4 without passing it.
        largest = std::max(largest, finger.localScale().x);
    }
    EXPECT_GT(largest, 1.3f);
    EXPECT_LE(largest, 1.4f + 1e-4f);
    world.StepSeconds(0.6f);
    // Read some time later to show that the finger does not stay at its peak.
    EXPECT_LT(finger.localScale().x, 1.4f);
}

TEST_F(MainUITest, RaceWaitsUntilTheLastImageHasFadedIn) {
    ASSERT_TRUE(world.Click("StartButton"));
    while (SpriteOf(child("CountImage")) != "ui_go") {
        ASSERT_EQ(world.game().gameStatus, GameStatus::WAITIING);
        world.Step();
        // Ends the loop with a failure if the last image never appears.
        ASSERT_LT(world.app().time, 5.0);
    }
    auto* image = child("CountImage").GetComponent<engine::Image>();
    while (world.game().gameStatus == GameStatus::WAITIING) {
        // Checked in each frame in which the race still waits. If the start came later than the
        // end of the fade, a frame with full alpha would turn up here and fail.
        EXPECT_LT(image->alpha(), 1.0f);
        world.Step();
    }
    EXPECT_EQ(world.game().gameStatus, GameStatus::GAMING);
}

TEST_F(MainUITest, RoleButtonsReactOnlyOnceTheRaceRuns) {
    world.StepSeconds(0.3f);
    const int first = player->occupationId;
    ASSERT_TRUE(world.Click("StartButton"));
    // One second is about the middle of the countdown, so the click falls in the time when role
    // buttons must be ignored. The test looks at the player and the sprite, not at the result of
    // Click.
    world.StepSeconds(1.0f);
    world.Click("role_2");
    world.StepSeconds(0.3f);
    EXPECT_EQ(player->occupationId, first);
    EXPECT_EQ(SpriteOf(child("role_2")), "ui_role_2_1");
    EXPECT_NEAR(child("role_2").transform().localScale().x, 1.0f, 1e-4);

    while (world.game().gameStatus != GameStatus::GAMING)
        world.Step();
    world.Click("role_2");
    world.StepSeconds(0.3f);
    EXPECT_EQ(player->occupationId, 2);
    EXPECT_EQ(SpriteOf(child("role_2")), "ui_role_2_0");
    EXPECT_NEAR(child("role_2").transform().localScale().x, 1.25f, 1e-4);
    // Choosing a new role must also put the old one back, both its image and its size, so that
    // exactly one stays selected.
    EXPECT_EQ(SpriteOf(child("role_" + std::to_string(first))),
              "ui_role_" + std::to_string(first) + "_1");
    EXPECT_NEAR(child("role_" + std::to_string(first)).transform().localScale().x, 1.0f, 1e-4);
    EXPECT_EQ(selectedCount(), 1);
}

TEST_F(MainUITest, RoleButtonsIgnoredWhileTheRacerMayNotChange) {
    RunCountdown();
    const int before = player->occupationId;
    // Set after the countdown, so the race is running and this flag is the only thing that can
    // make the button ineffective.
    player->isCanChgCharactor = false;
    world.Click("role_2");
    world.StepSeconds(0.3f);
    EXPECT_EQ(player->occupationId, before);
    EXPECT_EQ(SpriteOf(child("role_2")), "ui_role_2_1");
}

TEST_F(MainUITest, SettingsButtonOpensAWindowEveryPress) {
    auto* windows = UIManager::Instance();
    ASSERT_NE(windows, nullptr);
    world.Click("setupBtn");
    world.Click("setupBtn");
    world.Step();
    // A second press adds another window and neither reuses nor closes the first.
    ASSERT_EQ(windows->windows().size(), 2u);
    for (const auto& window : windows->windows()) {
        ASSERT_TRUE(window);
        EXPECT_EQ(window->name(), "setup_ui");
    }
}

TEST_F(MainUITest, ProgressBarFollowsThePlayerUnclampedIntoTheImage) {
    Game& game = world.game();
    // The track runs from 10 to 110, so z = 35 gives (35 - 10) / 100 = 0.25. At z = 0 the raw
    // value is -0.1 and at 160 it is 1.5; the image shows them as 0 and 1.
    game.start_pos = {0, 0, 10};
    game.end_pos = {0, 0, 110};
    auto* fill = child("Fill").GetComponent<engine::Image>();
    ASSERT_NE(fill, nullptr);
    struct Case {
        float z;
        float fill;
    };
    // Neighbouring cases have clearly different fills, so a bar that ignored an event would be
    // caught in the next check.
    for (const Case c :
         {Case{35, 0.25f}, Case{110, 1.0f}, Case{0, 0.0f}, Case{160, 1.0f}, Case{60, 0.5f}}) {
        player->transform().setPosition({0, 0, c.z});
        EventManager::Instance()->Emit(CTEventType::PLAYER_LVL_PROGRESS,
                                       {ObjectArg(player->transform())});
        // The bar moves to its value over time, so the fill is read only after the movement has
        // ended.
        world.StepSeconds(0.25f);
        EXPECT_NEAR(fill->fillAmount(), c.fill, 1e-3) << "z " << c.z;
    }
}

TEST_F(MainUITest, FadesRolesOutWhileTheResultIsPending) {
    RunCountdown();
    // The buttons fade in after the start; waiting for full alpha gives the later fade a known
    // starting point.
    world.StepSeconds(0.6f);
    auto* roles = child("roles").GetComponent<engine::CanvasGroup>();
    ASSERT_NEAR(roles->alpha(), 1.0f, 1e-3);
    player->ranking = 2;
    world.game().SetGameStatus(GameStatus::READY_SETTLE);
    world.Step();
    EXPECT_FALSE(display->buttonsSelectable());
    // A fresh fade starts every frame, so the buttons fade towards 0 and vanish at game over.
    world.StepSeconds(0.6f);
    EXPECT_LT(roles->alpha(), 0.3f);
    // Each restarted fade covers only part of the remaining distance, so the alpha shrinks from
    // frame to frame but has not reached 0 while the result is pending.
    EXPECT_GT(roles->alpha(), 0.0f);
    world.StepSeconds(1.0f);
    ASSERT_EQ(world.game().gameStatus, GameStatus::SETTLE);
    world.Step();
    EXPECT_NEAR(roles->alpha(), 0.0f, 1e-3);
}

/// The last progression event written to the analytics sink.
std::string LastProgressionLine() {
    // The sink collects lines from the whole test, so the file is read to its end and the last
    // match kept. Without any match the result is empty.
    std::ifstream sink(engine::AnalyticsSdk::SinkPath());
    std::string line, last;
    while (std::getline(sink, line)) {
        if (line.find("\"progression\"") != std::string::npos)
            last = line;
    }
    return last;
}

// A pass needs both the first rank and the finish reached; the two failing cases each lack one of
// them.
struct ResultCase {
    const char* what;
    int ranking;
    bool reachedEnd;
    bool pass;
};

class MainUIResultTest : public MainUITest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(MainUIResultTest, ResultPanelShowsPassOrFailure) {
    const ResultCase c = GetParam();
    // Set after the display has opened. A level other than the first shows that a pass raises the
    // stored number by one, from 4 to 5, and that a failure leaves it alone.
    data().SetLevelId(4);
    RunCountdown();
    EndRace(c.ranking, c.reachedEnd);
    world.StepSeconds(0.6f);

    EXPECT_TRUE(child("bgPanel").activeSelf());
    EXPECT_FALSE(display->buttonsSelectable());
    EXPECT_NEAR(child("Settle").GetComponent<engine::CanvasGroup>()->alpha(), 1.0f, 1e-3);
    EXPECT_NEAR(child("LvlProgress").GetComponent<engine::CanvasGroup>()->alpha(), 0.0f, 1e-3);
    engine::GameObject& flag = child("Flag");
    EXPECT_TRUE(flag.activeSelf());
    EXPECT_EQ(display->passed(), c.pass);
    if (c.pass) {
        EXPECT_EQ(data().LevelId(), 5);
        EXPECT_EQ(SpriteOf(flag), "ui_complete");
        EXPECT_GT(flag.transform().localScale().x, 1.5f);  // the pulse is under way
        EXPECT_LE(flag.transform().localScale().x, 1.7f);
        EXPECT_TRUE(child("OneButton").activeSelf());
        EXPECT_FALSE(child("AgainButton").activeSelf());
        // The button for the threefold reward shows three times the 100 of the plain one.
        EXPECT_EQ(TextOf(*RaceUiWorld::Find(child("ThreeButton"), "GoldText")), "300");
        EXPECT_EQ(TextOf(*RaceUiWorld::Find(child("OneButton"), "GoldText")), "100");
        EXPECT_FLOAT_EQ(display->rewardOfPass(), 100);
    } else {
        EXPECT_EQ(data().LevelId(), 4);
        EXPECT_EQ(SpriteOf(flag), "ui_fail");
        // On failure the flag has a fixed size, so it can be compared exactly, whereas the pulsing
        // flag above only fits a range.
        EXPECT_FLOAT_EQ(flag.transform().localScale().x, 2.0f);
        EXPECT_TRUE(child("AgainButton").activeSelf());
        EXPECT_FALSE(child("OneButton").activeSelf());
        EXPECT_FLOAT_EQ(display->rewardOfPass(), 0);
    }
    // The end of the level is reported with the level number before it was raised.
    const std::string report = LastProgressionLine();
    EXPECT_NE(report.find(c.pass ? "\"Complete\"" : "\"Fail\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"progression\":\"4\""), std::string::npos) << report;
    EXPECT_NE(report.find(c.pass ? "\"score\":100" : "\"score\":0"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Results, MainUIResultTest,
                         ::testing::Values(ResultCase{"first at the finish", 1, true, true},
                                           ResultCase{"second at the finish", 2, true, false},
                                           ResultCase{"first without reaching the end", 1, false,
                                                      false}),
                         [](const auto& tested) {
                             // The index is needed because two cases fail and test names must be
                             // unique. The descriptions cannot serve as names, since GoogleTest
                             // does not allow spaces in them.
                             return std::string(tested.param.pass ? "Pass" : "Fail") +
                                    std::to_string(tested.index);
                         });

// The payment is spread over twenty coins: 100 / 20 = 5 and 300 / 20 = 15 per coin.
struct RewardCase {
    const char* button;
    int paid;
    int perCoin;
};

class MainUIRewardTest : public MainUITest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(MainUIRewardTest, RewardIsStoredAtOnceAndTheCounterClimbsInTwentySteps) {
    const RewardCase c = GetParam();
    // Starting from 40 and not 0 shows that the payment is added to the stored gold and that the
    // counter begins from it.
    data().SetGold(40);
    RunCountdown();
    EndRace(1, true);
    engine::GameObject& goldText = *RaceUiWorld::Find(child("user"), "GoldText");

    ASSERT_TRUE(world.Click(c.button));
    // Read before any frame is stepped: the gold is stored on the press itself, in the preferences
    // too, so leaving during the animation loses nothing.
    EXPECT_EQ(data().Gold(), 40 + c.paid);
    EXPECT_EQ(world.app().preferences().GetInt("GOLD"), 40 + c.paid);

    // The counter starts from the stored gold before the payment and climbs once per coin.
    std::vector<int> counter;
    const std::string before = TextOf(goldText);
    const double pressedAt = world.app().time;
    // Turns false when the next level replaces the display, which lets the loop below stop before
    // it touches a text that is gone.
    engine::Ref<engine::GameObject> shown(world.display());
    // Step up to the last frame before the 1.5 s are up.
    while (shown && world.app().time + RaceUiWorld::kDt - pressedAt < 1.5 - RaceUiWorld::kDt / 2) {
        world.Step();
        const std::string text = TextOf(goldText);
        // Only changes are kept, so the list holds one entry for each landing and not one for each
        // frame.
        if (text != before && (counter.empty() || std::to_string(counter.back()) != text))
            counter.push_back(std::stoi(text));
    }
    ASSERT_TRUE(shown) << "the next level came before 1.5 s";
    // Coin i lands after 0.7 + 0.045 i seconds: eighteen have landed, two are still flying.
    ASSERT_EQ(counter.size(), 18u);
    // With 5 per coin the entries run 45, 50 and so on up to 130; with 15 they run 55, 70 and so
    // on up to 310.
    for (std::size_t i = 0; i < counter.size(); ++i)
        EXPECT_EQ(counter[i], 40 + c.perCoin * int(i + 1));
    int flying = 0;
    // Coins still on their way are direct children of the display named "gold"; together with the
    // eighteen landed ones they make twenty.
    for (int i = 0; i < shown->transform().childCount(); ++i) {
        if (shown->transform().GetChild(i).gameObject().name() == "gold")
            ++flying;
    }
    EXPECT_EQ(flying, 2);

    world.Step();  // 1.5 s after the press: the next level replaces the display
    EXPECT_FALSE(shown);
    EXPECT_EQ(data().Gold(), 40 + c.paid);
    // The level was raised once, by the pass, and loading the next level does not raise it again.
    EXPECT_EQ(data().LevelId(), 2);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MainUIRewardTest,
                         ::testing::Values(RewardCase{"OneButton", 100, 5},
                                           RewardCase{"ThreeButton", 300, 15}),
                         [](const auto& tested) { return std::string(tested.param.button); });

TEST_F(MainUITest, CounterEndsAtTheStoredTotalWhenEveryCoinLands) {
    RunCountdown();
    EndRace(1, true);
    engine::Ref<engine::GameObject> shown(world.display());
    engine::GameObject& goldText = *RaceUiWorld::Find(child("user"), "GoldText");
    world.Click("OneButton");
    // Keep the display: the next level must not replace it before the last coin lands.
    world.StepSeconds(1.45f);
    // Clearing the game's reference to the display keeps it alive past 1.5 s. The last of the
    // twenty coins lands at 0.7 + 19 * 0.045 = 1.555 s, and the steps here reach 1.75 s.
    world.game().main_ui.reset();
    world.StepSeconds(0.3f);
    ASSERT_TRUE(shown);
    EXPECT_EQ(TextOf(goldText), "100");
}

TEST_F(MainUITest, RewardButtonsWorkOnce) {
    RunCountdown();
    EndRace(1, true);
    EXPECT_TRUE(world.Click("OneButton"));
    // After the first press neither reward button accepts another, so the gold stays at 100 and a
    // second payment cannot be added.
    EXPECT_FALSE(world.Click("OneButton"));
    EXPECT_FALSE(world.Click("ThreeButton"));
    EXPECT_EQ(data().Gold(), 100);
}

TEST_F(MainUITest, ThreeButtonAfterAFailurePaysNothingAndReplays) {
    RunCountdown();
    // Third at the finish is a failure, so the threefold button has no reward to multiply and
    // leaves the gold at 0.
    EndRace(3, true);
    engine::Ref<engine::GameObject> shown(world.display());
    ASSERT_TRUE(world.Click("ThreeButton"));
    EXPECT_EQ(data().Gold(), 0);
    // The display is still there at 1.4 s and gone at 1.6 s, the same 1.5 s wait as after a paid
    // reward, but the level stays 1.
    world.StepSeconds(1.4f);
    EXPECT_TRUE(shown);
    world.StepSeconds(0.2f);
    EXPECT_FALSE(shown);
    EXPECT_EQ(data().LevelId(), 1);
}

TEST_F(MainUITest, AgainButtonReplaysTheLevelAfterOneSecond) {
    RunCountdown();
    EndRace(2, true);
    engine::Ref<engine::GameObject> shown(world.display());
    ASSERT_TRUE(world.Click("AgainButton"));
    EXPECT_FALSE(world.Click("AgainButton"));
    // The checks at 0.9 s and 1.1 s enclose the one second wait, shorter than the one after a
    // reward button.
    world.StepSeconds(0.9f);
    EXPECT_TRUE(shown);
    world.StepSeconds(0.2f);
    EXPECT_FALSE(shown);
    EXPECT_EQ(data().LevelId(), 1);
    EXPECT_EQ(data().Gold(), 0);
}

TEST_F(MainUITest, RankingAcceptsTransformsOnly) {
    EventManager& bus = *EventManager::Instance();
    bus.Emit(CTEventType::PLAYER_RANKING, {ObjectArg(player->transform())});
    // A number in place of a transform is refused with one logged error, and the entry made just
    // before stays the only one.
    bus.Emit(CTEventType::PLAYER_RANKING, {EventArg(7)});
    ASSERT_EQ(display->ranking().size(), 1u);
    EXPECT_EQ(display->ranking().front().get(), &player->transform());
    EXPECT_EQ(world.logs().Count(engine::LogLevel::Error, "PLAYER_RANKING"), 1);
}

TEST_F(MainUITest, DestroyedDisplayLeavesTheBusAndItsTweens) {
    RunCountdown();
    // Start and end must differ, as progress is measured along the distance between them. The
    // event then starts a tween on the bar, so the display is destroyed with tweens still
    // recorded.
    world.game().start_pos = {0, 0, 0};
    world.game().end_pos = {0, 0, 100};
    EventManager& bus = *EventManager::Instance();
    bus.Emit(CTEventType::PLAYER_LVL_PROGRESS, {ObjectArg(player->transform())});
    EXPECT_GT(display->recordedTweens(), 0u);
    // Taken while the display is alive; after DestroyImmediate the raw pointer must no longer be
    // used.
    const engine::Ref<engine::Object> me(static_cast<engine::Object*>(display));
    world.scene().DestroyImmediate(world.display());
    // Goes through every event type on the bus, so a listener left behind under any of them is
    // found and named.
    for (const auto& [type, listeners] : bus.handlers()) {
        for (const CallBack& listener : listeners)
            EXPECT_FALSE(listener.receiver() == me) << listener.handler();
    }
    // A listener or tween that had survived would now run against the destroyed display; there is
    // no expectation because reaching the end is the result.
    bus.Emit(CTEventType::GAME_OVER, {EventArg(1)});
    world.StepSeconds(0.5f);
}

}  // namespace
}  // namespace racer
