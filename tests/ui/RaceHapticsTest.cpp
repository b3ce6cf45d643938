// Vibration on a robber's catch or the player's kick, obeying the vibration switch.
#include <gtest/gtest.h>

#include "RaceUiWorld.h"
#include "core/DataManager.h"
#include "platform/services/AndroidBridge.h"
#include "racers/Charactor.h"
#include "support/Vibrator.h"
#include "ui/MainUI.h"
#include "ui/RaceHaptics.h"

namespace racer {
namespace {

class RaceHapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The racer is registered before the display opens, and two frames run so the components
        // settle before the test changes any status.
        player = &world.AddPlayer();
        world.OpenDisplay();
        world.Step(2);
        haptics = world.display().GetComponent<RaceHaptics>();
        ASSERT_NE(haptics, nullptr) << "GUI/main_ui carries RaceHaptics";
        // Setup may already have recorded bridge calls, so they are dropped and each test counts
        // only its own.
        bridge().ClearCalls();
    }
    // The switch is a static that outlives the world, so it is restored here even when a test
    // stops early on a failed assertion.
    void TearDown() override { DataManager::openVibrate = true; }
    static engine::RecordingAndroidBridge& bridge() {
        // The cast is to a reference, so it throws std::bad_cast when the installed bridge is not
        // the recording one.
        return dynamic_cast<engine::RecordingAndroidBridge&>(engine::AndroidBridge::Instance());
    }

    RaceUiWorld world;
    Charactor* player = nullptr;
    RaceHaptics* haptics = nullptr;
};

TEST_F(RaceHapticsTest, CatchAndKickVibrateOnceEach) {
    // The kick is held for five frames yet must give one call, so the pulse follows the change of
    // status and not each frame spent in it.
    player->charactorStatus = CharactorStatus::KICK;
    world.Step(5);
    player->charactorStatus = CharactorStatus::IDLE;
    world.Step();
    player->charactorStatus = CharactorStatus::DIE;
    world.Step(5);
    // This has to be an ASSERT, because the lines below index calls 0 and 1.
    ASSERT_EQ(bridge().calls().size(), 2u);
    EXPECT_EQ(bridge().calls()[0].className, Vibrator::kPluginClass);
    EXPECT_EQ(bridge().calls()[0].value, Vibrator::VibrationValue(haptics->kickIntensity));
    EXPECT_EQ(bridge().calls()[1].value, Vibrator::VibrationValue(haptics->caughtIntensity));
    EXPECT_EQ(haptics->pulses(), 2);
}

TEST_F(RaceHapticsTest, SwitchedOffNothingVibrates) {
    DataManager::openVibrate = false;
    player->charactorStatus = CharactorStatus::DIE;
    world.Step(3);
    EXPECT_TRUE(bridge().calls().empty());
    EXPECT_EQ(haptics->pulses(), 0);
}

}  // namespace
}  // namespace racer
