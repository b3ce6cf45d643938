#pragma once
// Vibrator: the game's bridge to its Android vibration plugin "com.qirel.vibrate.VibratorTool".

namespace racer {

struct Vibrator {
    static constexpr const char* kPluginClass = "com.qirel.vibrate.VibratorTool";
    static constexpr const char* kMethod = "setVibrator";

    /// Creates a plugin object and calls setVibrator(activity, long(Intensity * 10)) through the
    /// engine's Android bridge (the product is taken in single precision and truncated toward
    /// zero; NaN passes 0, out-of-range values saturate). Bridge errors pass to the caller.
    static void SetVibrator(float Intensity);
    /// The long that SetVibrator passes for an intensity.
    static long long VibrationValue(float Intensity);

    Vibrator() = delete;
};

}  // namespace racer
