// The windowed frame loop: fixed frames and screenshots, taps on buttons, keys, the app going
// to the background and back, window resizes and quitting.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "RenderWorld.h"
#include "platform/input/Input.h"
#include "platform/render/WindowedLoop.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

namespace {

using engine::LoopOptions;
using engine::Vector2;
using engine::WindowedLoop;

// Tests drive a WindowedLoop through SDL's event queue and read the outcome from the loop, the app
// or Input. The queue is shared by the whole process and keeps events until Run or PollEvents
// takes them, so a test can push events first and run the loop afterwards.
class LoopTest : public RenderWorld {
protected:
    void SetUp() override {
        // A skip raised in the base returns only from the base's SetUp, so the flush below still
        // runs. The test body does not.
        RenderWorld::SetUp();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what the window's creation queued
    }
    // One frame of 1/60 s holds five steps of 1/300 s, so Fixed(4) ends after 4 frames and 20
    // steps, however fast the machine is.
    LoopOptions Fixed(int frames) {
        LoopOptions options;
        options.simulationStep = 1.0f / 300.0f;
        options.frameTime = 1.0f / 60.0f;
        options.frames = frames;
        return options;
    }
    /// A 40 x 40 button centred at `centre` (screen pixels) on a pixel canvas; counts clicks.
    engine::Button& AddButton(Vector2 centre, int& clicks) {
        engine::GameObject& canvas = Create("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>().scaleMode =
            engine::CanvasScaleMode::ConstantPixelSize;
        engine::GameObject& object = Create("Button", &canvas);
        auto& rect = object.AddComponent<engine::RectTransform>();
        // With both anchors at the lower-left corner, the anchored position counts pixels from
        // that corner, like the screen positions given to Finger. A centre of {40, 60} makes the
        // button cover x 20 to 60 and y 40 to 80.
        rect.setAnchorMin({0, 0});
        rect.setAnchorMax({0, 0});
        rect.setSizeDelta({40, 40});
        rect.setAnchoredPosition(centre);
        object.AddComponent<engine::Image>();
        auto& button = object.AddComponent<engine::Button>();
        // The handler keeps a reference to the caller's counter, so `clicks` must outlive every
        // click that is dispatched.
        subscriptions_.push_back(button.OnClick().Subscribe([&clicks] { ++clicks; }));
        return button;
    }
    /// Pushes a finger press or release at screen pixel `at` (origin lower-left).
    void Finger(Uint32 type, Vector2 at) {
        const Vector2 size = window().drawableSize();
        SDL_Event e{};
        e.type = type;
        // Every event carries the same touch and finger ids, so a press, a motion and a release
        // read as one gesture.
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = 3;
        // SDL gives finger positions as fractions of the window with y running down. On the 160 x
        // 120 window {40, 60} becomes 0.25 and 0.5, and {120, 100} becomes 0.75 and about 0.17.
        e.tfinger.x = at.x / size.x;
        e.tfinger.y = 1.0f - at.y / size.y;
        SDL_PushEvent(&e);
    }
    void Push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    std::vector<engine::Subscription> subscriptions_;
};

TEST_F(LoopTest, FixedFramesAdvanceExactGameTimeAndSaveTheLastFrame) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    const std::string path = (dataDir() / "last.png").string();
    LoopOptions options = Fixed(4);
    options.screenshotPath = path;
    WindowedLoop loop(app(), window(), renderer(), options);
    // The renderer counts over its whole life, so the test compares the difference across Run.
    const long long drawnBefore = renderer().stats().frames;
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(loop.stepsRun(), 20);  // five steps of 1/300 s per 1/60 s frame
    EXPECT_EQ(loop.framesDrawn(), 4);
    EXPECT_EQ(renderer().stats().frames - drawnBefore, 4);  // only the last step of each draws
    EXPECT_NEAR(app().time, 4.0 / 60.0, 1e-6);
    const engine::Screenshot shot = engine::Screenshot::LoadPng(path);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.width(), 160);
    EXPECT_EQ(shot.height(), 120);
    // The scene holds nothing but the camera, so the centre pixel must show the camera's default
    // background colour.
    EXPECT_FALSE(Differs(shot.At(80, 60), {0.2f, 0.4f, 0.8f, 1}));
}

TEST_F(LoopTest, AfterStepEndsTheLoopAndTheFrameStillShowsThatStep) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    LoopOptions options = Fixed(100);
    options.screenshotPath = (dataDir() / "stopped.png").string();
    WindowedLoop loop(app(), window(), renderer(), options);
    // Returning false ends the run. Step 7 is the second step of the second frame (5 + 2), and
    // that unfinished frame is still drawn, which is why two frames are counted below.
    loop.afterStep = [&] { return loop.stepsRun() < 7; };
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(loop.stepsRun(), 7);
    EXPECT_EQ(loop.framesDrawn(), 2);
    EXPECT_TRUE(std::filesystem::exists(options.screenshotPath));
}

TEST_F(LoopTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    LoopOptions options = Fixed(1);
    // The parent folder does not exist, so the file cannot be created. The run reports this
    // through its exit code and by logging the path.
    options.screenshotPath = "/nonexistent-folder/frame.png";
    WindowedLoop loop(app(), window(), renderer(), options);
    EXPECT_EQ(loop.Run(), 1);
    EXPECT_TRUE(log().Contains("/nonexistent-folder/frame.png"));
}

TEST_F(LoopTest, TapsPressTheButtonUnderTheFinger) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    int clicks = 0;
    AddButton({40, 60}, clicks);
    Step(1);
    WindowedLoop loop(app(), window(), renderer(), Fixed(1));
    // Press and release are both queued before the loop runs, so a whole tap falls into a single
    // frame. It must count once although that frame has five steps.
    Finger(SDL_FINGERDOWN, {45, 65});
    Finger(SDL_FINGERUP, {45, 65});
    loop.Run();
    EXPECT_EQ(clicks, 1);
    // A tap beside it, or one that slides off before the release, clicks nothing.
    Finger(SDL_FINGERDOWN, {120, 60});
    Finger(SDL_FINGERUP, {120, 60});
    Finger(SDL_FINGERDOWN, {40, 60});
    // The press began on the button, but the finger leaves its 20 to 60 by 40 to 80 area before
    // the release, so the count stays at 1.
    Finger(SDL_FINGERMOTION, {120, 100});
    Finger(SDL_FINGERUP, {120, 100});
    WindowedLoop(app(), window(), renderer(), Fixed(2)).Run();
    EXPECT_EQ(clicks, 1);
}

TEST_F(LoopTest, KeysAndMouseReachTheInputInTheirFrame) {
    WindowedLoop loop(app(), window(), renderer(), Fixed(3));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_1;
    SDL_PushEvent(&key);
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 30;
    mouse.button.y = 20;  // window coordinates: 20 below the top
    SDL_PushEvent(&mouse);
    int keyDowns = 0, mouseDowns = 0;
    Vector2 mouseAt;
    // The counters add up over all 15 steps (3 frames of 5), so a total of 1 means the press was
    // seen in exactly one step. A press reported to every step of its frame would give 5.
    loop.afterStep = [&] {
        keyDowns += engine::Input::GetKeyDown("1") ? 1 : 0;
        if (engine::Input::GetMouseButtonDown(0)) {
            ++mouseDowns;
            mouseAt = engine::Input::mousePosition();
        }
        return true;
    };
    loop.Run();
    EXPECT_EQ(keyDowns, 1);
    EXPECT_EQ(mouseDowns, 1);
    // The window is 120 high, so 20 below the top is 120 - 20 = 100 above the bottom.
    EXPECT_EQ(mouseAt, Vector2(30, 100));  // origin at the lower left
}

TEST_F(LoopTest, TheBackgroundStopsTheClockSavesAndComesBackWithoutAGiantStep) {
    std::vector<bool> focus;
    app().AddFocusListener([&](bool shown) { focus.push_back(shown); });
    app().preferences().SetInt("GOLD", 77);
    LoopOptions options;  // real time
    options.simulationStep = 1.0f / 60.0f;
    WindowedLoop loop(app(), window(), renderer(), options);

    Push(SDL_APP_WILLENTERBACKGROUND);
    loop.PollEvents();
    EXPECT_TRUE(loop.suspended());
    EXPECT_EQ(focus, std::vector<bool>{false});
    // A second store on the same folder can find 77 only if going to the background wrote the
    // preferences out.
    EXPECT_EQ(engine::PreferenceStore(dataDir().string()).GetInt("GOLD"), 77);  // on disk

    // While away nothing steps; the quit that follows ends the loop without a step.
    Push(SDL_QUIT);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(loop.stepsRun(), 0);
    EXPECT_TRUE(app().quitRequested());

    WindowedLoop again(app(), window(), renderer(), options);
    Push(SDL_APP_WILLENTERBACKGROUND);
    again.PollEvents();
    SDL_Delay(300);  // time spent in the background
    Push(SDL_APP_DIDENTERFOREGROUND);
    again.PollEvents();
    EXPECT_FALSE(again.suspended());
    EXPECT_EQ(focus.back(), true);
    const double before = app().time;
    again.afterStep = [] { return false; };  // one frame
    again.Run();
    // The limit of 0.05 s is three steps of 1/60 s. Counting the 0.3 s away would add about 18
    // steps and fail here.
    EXPECT_LT(app().time - before, 0.05);  // the 300 ms away were dropped
}

TEST_F(LoopTest, FocusChangesReachTheApplicationOnce) {
    std::vector<bool> focus;
    app().AddFocusListener([&](bool shown) { focus.push_back(shown); });
    WindowedLoop loop(app(), window(), renderer(), Fixed(1));
    // The loss is sent twice in a row, yet the listener must hear a single false before the true.
    for (Uint8 event :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    loop.PollEvents();
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

TEST_F(LoopTest, AResizedWindowResizesTheScreen) {
    WindowedLoop loop(app(), window(), renderer(), Fixed(1));
    EXPECT_EQ(engine::Screen::size(), Vector2(160, 120));
    // Width shrinks while height grows, so mixing up the two axes would show. PollEvents alone
    // must update the screen size, without running a frame.
    SDL_SetWindowSize(window().sdlWindow(), 120, 200);
    loop.PollEvents();
    EXPECT_EQ(engine::Screen::size(), window().drawableSize());
    EXPECT_EQ(engine::Screen::size(), Vector2(120, 200));
}

}  // namespace
