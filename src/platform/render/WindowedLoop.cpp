/*
 * Turns SDL events and elapsed time into simulation steps and swapped frames. PollEvents drains
 * SDL's queue through Handle, which sets the flags Run checks before stepping, queues finger
 * presses in a feed owned by the scene, and passes keys, mouse and fingers to the input system.
 * Run works out how many steps are due, RunSteps takes them with drawing switched on for the last
 * one, and Run then swaps the buffers. Polling comes before the steps because the queued presses
 * reach the interface inside the next step.
 */
#include "WindowedLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <typeindex>

#include "../engine/Application.h"
#include "../engine/Log.h"
#include "../engine/Scene.h"
#include "../input/InputSystem.h"
#include "../storage/PreferenceStore.h"
#include "../ui/UiEventSystem.h"
#include "Renderer.h"
#include "Screenshot.h"
#include "Window.h"

namespace engine {

namespace {

/// Finger presses for the interface, handed over in the input phase of the next step so
/// button clicks run inside a frame like every other game callback.
class PointerFeed final : public SceneSystem {
public:
    struct Event {
        enum class Kind { Down, Move, Up } kind;
        int id;
        Vector2 position;
    };
    // Each event is copied out and removed before its callback runs, so a callback that pushes
    // another event cannot disturb the one being handled; the new one is handled in this same
    // loop.
    void Step(Scene& scene, float) override {
        if (queue_.empty())
            return;
        UiEventSystem& ui = scene.System<UiEventSystem>();
        while (!queue_.empty()) {
            const Event e = queue_.front();
            queue_.pop_front();
            switch (e.kind) {
                case Event::Kind::Down:
                    ui.PointerDown(e.id, e.position);
                    break;
                case Event::Kind::Move:
                    ui.PointerMove(e.id, e.position);
                    break;
                case Event::Kind::Up:
                    ui.PointerUp(e.id, e.position);
                    break;
            }
        }
    }
    void Push(Event e) { queue_.push_back(e); }

    // A scene without a feed gets one on first use. The reference is taken before the pointer is
    // moved away, and the scene owns the feed from then on.
    static PointerFeed& Of(Scene& scene) {
        if (auto* feed = scene.FindSystem<PointerFeed>())
            return *feed;
        auto feed = std::make_unique<PointerFeed>();
        PointerFeed& attached = *feed;
        scene.AttachSystem(FramePhase::Input, std::type_index(typeid(PointerFeed)),
                           std::move(feed));
        return attached;
    }

private:
    std::deque<Event> queue_;
};

}  // namespace

WindowedLoop::WindowedLoop(Application& app, Window& window, Renderer& renderer,
                           LoopOptions options)
    : app_(app), window_(window), renderer_(renderer), options_(std::move(options)) {
    // Run divides by the step, so zero must not get through: 0 becomes 0.0001 s, and 1 becomes
    // 0.25 s.
    options_.simulationStep = std::clamp(options_.simulationStep, 1e-4f, 0.25f);
    PointerFeed::Of(app_.scene());
    UpdateScreenSize();
    if (options_.captureMouse && options_.frames == 0)
        SDL_SetRelativeMouseMode(SDL_TRUE);
}

WindowedLoop::~WindowedLoop() {
    if (options_.captureMouse)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    renderer_.setDrawOnStep(false);
}

void WindowedLoop::UpdateScreenSize() {
    // Finger positions are computed in drawable pixels too, so the interface must learn of each
    // change in that size.
    app_.scene().System<UiEventSystem>().SetScreenSize(window_.drawableSize());
}

// Background and window events can both report the same change; the application hears of it once.
void WindowedLoop::SetFocus(bool focused) {
    if (focused == focused_)
        return;
    focused_ = focused;
    app_.SetFocus(focused);
}

void WindowedLoop::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        Handle(event);
}

void WindowedLoop::Handle(const SDL_Event& event) {
    Scene& scene = app_.scene();
    const Vector2 screen = window_.drawableSize();
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            // The clock stops, the player's data goes to disk, and no GL call is made until
            // the app is back: the system may take the surface away.
            background_ = true;
            SetFocus(false);
            app_.preferences().Save();
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            clockReset_ = true;  // no giant step for the time spent away
            SetFocus(true);
            return;
        case SDL_APP_TERMINATING:
            // Saved here rather than after the loop, as the system may end the process soon after
            // this event.
            app_.preferences().Save();
            quit_ = true;
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // One resize can bring both events; the size is read afresh from the window, so
                // handling it twice gives the same result.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateScreenSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // Minimise and restore can arrive in one poll, and then Run never sees the
                    // suspended state; the reset here covers that. A plain maximise leaves the
                    // clock running.
                    if (minimised_)
                        clockReset_ = true;
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                default:
                    break;
            }
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers (and the mouse, which SDL turns into a finger) press interface buttons.
            const long long key =
                (long long)event.tfinger.touchId * 1000003LL + (long long)event.tfinger.fingerId;
            // The key joins device and finger, as finger ids can repeat between touch devices:
            // device 2, finger 5 gives 2000011.
            auto found = fingers_.find(key);
            int id = 0;
            if (found != fingers_.end()) {
                id = found->second;
            } else {
                // The lowest id not in use is taken: with 0 and 2 held, a new finger gets 1.
                while (std::any_of(fingers_.begin(), fingers_.end(),
                                   [&](const auto& entry) { return entry.second == id; }))
                    ++id;
                if (event.type == SDL_FINGERDOWN)
                    fingers_.emplace(key, id);
            }
            // SDL gives positions as fractions from the top left, while y grows upwards here: on a
            // 540 by 960 drawable, (0.5, 0.25) becomes (270, 720).
            const Vector2 at(event.tfinger.x * screen.x, (1.0f - event.tfinger.y) * screen.y);
            using Kind = PointerFeed::Event::Kind;
            const Kind kind = event.type == SDL_FINGERDOWN ? Kind::Down
                              : event.type == SDL_FINGERUP ? Kind::Up
                                                           : Kind::Move;
            // Adding to a map leaves iterators valid, so `found` still tells whether the finger
            // was known before this event. Moves of an unknown finger are kept from the interface,
            // though the input system still gets them.
            if (kind != Kind::Move || found != fingers_.end())
                PointerFeed::Of(scene).Push({kind, id, at});
            // Erased only after the last use of `found`, which this invalidates; the id is then
            // free for the next finger.
            if (kind == Kind::Up)
                fingers_.erase(key);
            sdlInput_.Feed(scene.System<InputSystem>(), event, screen);
            return;
        }
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse coordinates are window points; the game counts drawable pixels.
            SDL_Event scaled = event;
            const Vector2 points = window_.windowSize();
            // A zero window size would divide by zero, and equal sizes need no scaling. With 540
            // points across 1080 pixels, sx is 2 and x = 100 becomes 200; relative motion scales
            // alike.
            if (points.x > 0 && points.y > 0 && points != screen) {
                const float sx = screen.x / points.x;
                const float sy = screen.y / points.y;
                if (event.type == SDL_MOUSEMOTION) {
                    scaled.motion.x = int(float(event.motion.x) * sx);
                    scaled.motion.y = int(float(event.motion.y) * sy);
                    scaled.motion.xrel = int(float(event.motion.xrel) * sx);
                    scaled.motion.yrel = int(float(event.motion.yrel) * sy);
                } else {
                    scaled.button.x = int(float(event.button.x) * sx);
                    scaled.button.y = int(float(event.button.y) * sy);
                }
            }
            sdlInput_.Feed(scene.System<InputSystem>(), scaled, screen);
            return;
        }
        default:
            sdlInput_.Feed(scene.System<InputSystem>(), event, screen);
            return;
    }
}

// Expects at least one step, which Run ensures. Both the hook and the application's own quit
// request are checked after each step, and either one ends the loop.
bool WindowedLoop::RunSteps(int steps) {
    bool keepGoing = true;
    for (int i = 0; i < steps; ++i) {
        renderer_.setDrawOnStep(i == steps - 1);
        app_.Step(options_.simulationStep);
        ++stepsRun_;
        if (afterStep && !afterStep())
            keepGoing = false;
        if (app_.quitRequested())
            keepGoing = false;
        if (!keepGoing) {
            // Only the last planned step draws by itself. Stopping at the second of three steps
            // therefore needs this extra draw, while stopping at the third does not.
            if (i != steps - 1)
                renderer_.Draw(app_.scene());  // the frame shows where the loop stopped
            break;
        }
    }
    // Steps taken outside this loop then do not draw.
    renderer_.setDrawOnStep(false);
    ++framesDrawn_;
    return keepGoing;
}

int WindowedLoop::Run() {
    int code = 0;
    if (options_.frames > 0) {
        // The quotient is rounded, so frames advance by whole steps: 1/30 s at 1/60 s per step
        // gives 2. A frame time under half a step would round to 0, hence the minimum of one.
        const int steps =
            std::max(1, int(std::lround(options_.frameTime / options_.simulationStep)));
        for (int frame = 0; frame < options_.frames && !quit_; ++frame) {
            PollEvents();
            if (quit_)
                break;
            const bool more = RunSteps(steps);
            // An early stop also counts as the last frame, so it still gets its screenshot.
            const bool last = frame + 1 == options_.frames || !more;
            if (last && !options_.screenshotPath.empty()) {
                // Captured before the swap, since the back buffer's contents are undefined
                // afterwards.
                const Screenshot shot = Screenshot::Capture(window_.drawableSize());
                if (!shot.SavePng(options_.screenshotPath))
                    code = 1;
            }
            window_.Swap();
            if (!more)
                break;
        }
    } else {
        Uint64 last = SDL_GetPerformanceCounter();
        const double frequency = double(SDL_GetPerformanceFrequency());
        double owed = 0;  // seconds of simulation not yet stepped
        while (!quit_) {
            PollEvents();
            if (quit_)
                break;
            if (suspended()) {
                SDL_Delay(30);
                // Polling goes on while suspended so the event that ends it is seen, and the wait
                // is not counted as game time.
                clockReset_ = true;
                continue;
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            if (clockReset_) {
                clockReset_ = false;
                last = now;
                owed = options_.simulationStep;  // one step right away
            }
            // A long stall, such as a debugger pause, counts as a quarter of a second at most.
            owed += std::min(double(now - last) / frequency, 0.25);
            last = now;
            int steps = int(owed / options_.simulationStep);
            // Less than a step is due: the time stays in `owed`, and nothing is swapped, so the
            // previous frame remains on screen.
            if (steps <= 0) {
                SDL_Delay(1);
                continue;
            }
            // The fraction carries over: 0.04 s owed at 1/60 s per step runs 2 steps and keeps
            // about 0.0067 s. Steps cut by the limit below are already subtracted here, so they
            // are never caught up.
            owed -= double(steps) * options_.simulationStep;
            if (steps > options_.maxStepsPerFrame) {
                steps = options_.maxStepsPerFrame;  // too slow to keep up: let game time lag
                owed = 0;
            }
            const bool more = RunSteps(steps);
            window_.Swap();
            if (!more)
                break;
        }
    }
    // When a window event ended the loop, the application has yet to be told. Ending through
    // `afterStep` or the frame count does not make it quit.
    if (quit_ && !app_.quitRequested())
        app_.Quit();
    return code;
}

}  // namespace engine
