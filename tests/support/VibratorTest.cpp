// The vibration bridge: the long handed to the plugin, and the call through the recording bridge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/services/AndroidBridge.h"
#include "support/Vibrator.h"

namespace racer {
namespace {

// Truncation is toward zero, so -0.09 gives 0 and not -1. The last three rows need explicit
// handling, because converting NaN or a value out of range to an integer is undefined in C++: NaN
// becomes 0, and 1e30 and -1e30 stop at the limits of long long.
TEST(Vibrator, IntensityTimesTenInSinglePrecisionTruncatedTowardZero) {
    const struct {
        float intensity;
        long long value;
    } cases[] = {
        {1.5f, 15},
        {0.09f, 0},
        {-0.5f, -5},
        {0.0f, 0},
        {0.7f, 7},  // 0.7f * 10 rounds to exactly 7 in single precision
        {-0.09f, 0},
        {std::nanf(""), 0},
        {1e30f, std::numeric_limits<long long>::max()},
        {-1e30f, std::numeric_limits<long long>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vibrator::VibrationValue(c.intensity), c.value) << c.intensity;
}

TEST(Vibrator, EachCallMakesItsPluginObjectAndPassesTheActivityAndTheLong) {
    // The cast to a reference throws if another kind of bridge is installed, so the test fails
    // here and does not read wrong data.
    auto& bridge = dynamic_cast<engine::RecordingAndroidBridge&>(engine::AndroidBridge::Instance());
    // The bridge instance is shared, so calls recorded earlier must be dropped before the size and
    // the indices below mean anything.
    bridge.ClearCalls();
    engine::LogCapture logs;
    Vibrator::SetVibrator(1.5f);
    Vibrator::SetVibrator(-0.5f);
    ASSERT_EQ(bridge.calls().size(), 2u);
    EXPECT_EQ(bridge.calls()[0].className, "com.qirel.vibrate.VibratorTool");
    EXPECT_EQ(bridge.calls()[0].method, "setVibrator");
    EXPECT_EQ(bridge.calls()[0].value, 15);
    EXPECT_EQ(bridge.calls()[1].value, -5);
    EXPECT_TRUE(
        logs.Contains("AndroidBridge: com.qirel.vibrate.VibratorTool.setVibrator(activity, 15)"));
}

}  // namespace
}  // namespace racer
