#include "support/Vibrator.h"

#include <cmath>
#include <limits>

#include "platform/services/AndroidBridge.h"

namespace racer {

long long Vibrator::VibrationValue(float Intensity) {
    const float product = Intensity * 10.0f;  // single precision, as the plugin has always got it
    // Converting NaN or an out-of-range float to an integer is undefined: pass 0 or saturate.
    if (std::isnan(product))
        return 0;
    constexpr float kLimit = 9.2233720368547758e18f;  // 2^63
    if (product >= kLimit)
        return std::numeric_limits<long long>::max();
    if (product <= -kLimit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(product);  // toward zero
}

void Vibrator::SetVibrator(float Intensity) {
    engine::AndroidBridge& bridge = engine::AndroidBridge::Instance();
    // Nothing is cached: each call makes its own plugin object and activity handle.
    std::unique_ptr<engine::JavaObject> plugin = bridge.NewObject(kPluginClass);
    std::unique_ptr<engine::JavaObject> activity = bridge.CurrentActivity();
    bridge.CallVoid(*plugin, kMethod, *activity, VibrationValue(Intensity));
}

}  // namespace racer
