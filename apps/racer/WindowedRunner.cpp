/*
 * Sets up the window, the scene, the renderer and the loop in that order, each needed by a later
 * one, then hands control to the loop. After every step the loop calls back here for the keys and,
 * with --autoplay, the driver. When it returns, the driver's state settles the exit code, the
 * statistics are printed and the application is told to quit.
 */
#include "WindowedRunner.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "AutoplayDriver.h"
#include "HeadlessRunner.h"
#include "KeyShortcuts.h"
#include "RunStats.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowedLoop.h"
#include "racers/AutopilotPolicy.h"

namespace racer {

namespace {

/// The race seen from the follow camera: meadow to the horizon under the drifting sky colour.
engine::RenderSettings RaceLook() {
    engine::RenderSettings look;
    look.groundPlane = true;
    look.groundHeight = -0.2f;  // under the level's own meadow
    look.groundColor = {0.46f, 0.72f, 0.36f, 1};
    look.groundTint = 0.45f;
    look.fogStart = 35;
    look.fogEnd = 140;
    look.lightDirection = {-0.4f, -0.85f, 0.35f};
    return look;
}

}  // namespace

int RunWindowed(engine::Application& app, const RacerOptions& options,
                const engine::DisplayOptions& display, std::ostream& out) {
    engine::WindowOptions windowOptions;
    windowOptions.title = "Role Racer";
    windowOptions.width = display.width > 0 ? display.width : 540;
    windowOptions.height = display.height > 0 ? display.height : 960;
    // Only an open-ended run, with frames at 0, waits for the display; a fixed number of frames
    // does not.
    windowOptions.vsync = display.frames == 0;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open(windowOptions, error);
    if (!window) {
        std::cerr << "racer: cannot open a window (" << error << ")\n";
        // A negative code makes main fall back to a headless run with the same app, so this must
        // come before the scene is loaded.
        return -1;
    }
    if (!app.scene().LoadScene("Scenes/Game")) {
        std::cerr << "racer: cannot load the scene \"Scenes/Game\" from " << app.contentDir()
                  << "\n";
        // Not negative, so main exits with it instead of falling back.
        return 2;
    }
    engine::Renderer& renderer = engine::Renderer::Attach(app.scene(), *window, RaceLook());

    engine::LoopOptions loopOptions;
    loopOptions.simulationStep = kHeadlessStep;  // the headless runs' step: the same races
    // A 1/60 s frame spans five 1/300 s steps.
    loopOptions.frameTime = 1.0f / 60.0f;
    loopOptions.frames = display.frames;
    loopOptions.screenshotPath = display.screenshot;
    engine::WindowedLoop loop(app, *window, renderer, loopOptions);

    std::optional<AutoplayDriver> driver;
    if (options.autoplay) {
        // The dereference relies on ParseRacerOptions having let only known policy names through.
        driver.emplace(app, *ParseAutopilotMode(options.policy), app.options().seed, options.triple,
                       options.races, out);
    }
    loop.afterStep = [&] {
        KeyShortcuts::AfterStep();
        // Without a driver this is true after every step.
        return !driver || driver->AfterFrame();
    };
    const auto started = std::chrono::steady_clock::now();
    int code = loop.Run();
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A stuck autoplay fails the run; one the player closed early does not.
    if (driver && driver->failed())
        code = 1;
    if (options.stats) {
        // Game time is counted in steps, so 3000 steps make 10 s. The objects are counted before
        // Quit below.
        out << FormatStats(app.scene().objectCount(), PeakResidentMegabytes(),
                           double(loop.stepsRun()) * kHeadlessStep, wallSeconds)
            << std::endl;
    }
    if (!app.isQuitting())
        app.Quit();
    return code;
}

}  // namespace racer
