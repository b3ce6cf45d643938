#pragma once
// Time: the frame clock of the current Application (static facade, as the game code reads it).

namespace engine {

class Time {
public:
    /// Scaled seconds of the current frame (dt × timeScale).
    static float deltaTime();
    static float unscaledDeltaTime();
    /// Scaled seconds since the application started.
    static double time();
    static double unscaledTime();
    /// Multiplies dt; 0 freezes game time, delays and tweens (routines on realtime waits go on).
    static float timeScale();
    static void setTimeScale(float scale);
    static long long frameCount();
    /// Frames per second the app asks the platform for (-1: platform default). Headless runs
    /// step with their own fixed dt and only record the value.
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
};

}  // namespace engine
