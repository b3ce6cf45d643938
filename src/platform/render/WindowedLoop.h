#pragma once
// WindowedLoop: the frame loop of a windowed app. Each displayed frame polls the window's
// events (keys, mouse and fingers to the input system, finger presses to the interface, size,
// focus, background and quit), runs fixed simulation steps and draws the last one.
//
// Real time: the steps follow the clock (at most maxStepsPerFrame per frame, the rest is
// dropped); while the app is in the background or minimised nothing steps or draws, and the
// time spent there is discarded. Fixed frames (frames > 0): every frame advances frameTime of
// game time regardless of the clock, so screenshots and benchmarks repeat exactly.
#include <functional>
#include <map>
#include <string>

#include "../engine/Math.h"
#include "../input/SdlInput.h"

union SDL_Event;

namespace engine {

class Application;
class Renderer;
class Window;

struct LoopOptions {
    /// Seconds per simulation step.
    float simulationStep = 1.0f / 60.0f;
    /// Fixed frames: game seconds per displayed frame (a whole number of steps, at least one).
    float frameTime = 1.0f / 60.0f;
    /// > 0: draw exactly this many frames, as fast as they come, then stop. 0: real time.
    int frames = 0;
    /// With frames > 0: the last frame is saved here as PNG.
    std::string screenshotPath;
    /// Real time: the most steps one displayed frame may run to catch up.
    int maxStepsPerFrame = 12;
    /// Real time: hide the cursor and report relative motion (free-look demos).
    bool captureMouse = false;
};

class WindowedLoop {
public:
    WindowedLoop(Application& app, Window& window, Renderer& renderer, LoopOptions options);
    ~WindowedLoop();
    WindowedLoop(const WindowedLoop&) = delete;
    WindowedLoop& operator=(const WindowedLoop&) = delete;

    /// Runs after every simulation step; returning false ends the loop after that frame.
    std::function<bool()> afterStep;

    /// Runs until quit (or the frame count); returns 0, or 1 when the screenshot failed.
    int Run();
    /// Handles the events waiting in SDL's queue (Run does this every frame).
    void PollEvents();

    long long framesDrawn() const { return framesDrawn_; }
    long long stepsRun() const { return stepsRun_; }
    bool suspended() const { return background_ || minimised_; }

private:
    void Handle(const SDL_Event& event);
    /// Runs `steps` steps, drawing the last; false when the loop is to end.
    bool RunSteps(int steps);
    void SetFocus(bool focused);
    void UpdateScreenSize();

    Application& app_;
    Window& window_;
    Renderer& renderer_;
    LoopOptions options_;
    long long framesDrawn_ = 0;
    long long stepsRun_ = 0;
    bool quit_ = false;
    bool background_ = false;
    bool minimised_ = false;
    bool focused_ = true;
    bool clockReset_ = true;            // discard the time until the next frame
    std::map<long long, int> fingers_;  // SDL finger id -> pointer id for the interface
    SdlInput sdlInput_;
};

}  // namespace engine
