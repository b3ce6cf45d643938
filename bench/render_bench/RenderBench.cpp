// render_bench: a race (the game scene, racers running) and the fire demo (a fire burning)
// drawn under SDL's offscreen driver on whatever GL the machine has (Mesa's llvmpipe here).
// Prints the Google Benchmark table, then
//   race_step_ms=<x>          one headless simulation step of the race (1/300 s)
//   race_render_ms_<size>=<x> drawing one race frame alone
//   race_fps_<size>=<x>       whole windowed frames: 1/60 s of steps, the draw and the swap
//   fire_step_ms=<x>          one headless step of the burning demo (1/60 s)
//   fire_render_ms_<size>=<x>
//   fire_fps_<size>=<x>
// Goal: race_fps_540x960 of 60 or more.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>  // getpid: a data folder of this run

#include "core/Game.h"
#include "fire/FireComponents.h"
#include "fire/PlayerControls.h"
#include "platform/assets/ResourceStore.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainComponents.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"
#include "support/TransformExtensions.h"
#include "ui/GameRegistration.h"

namespace {

// A windowed frame covers 1/60 s in both scenes: five race steps of 1/300 s or one fire step of
// 1/60 s. Changing a step means changing stepsPerFrame with it.
constexpr float kRaceStep = 1.0f / 300.0f;
constexpr float kFireStep = 1.0f / 60.0f;

/// One scene in its own application and window; only one lives at a time (the static facades
/// act on the newest application).
struct Bench {
    // Named after the process id, so two runs at once do not share a folder. Successive Bench
    // objects of one process reuse the path, each removing it at the end.
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Application> app;
    // Not owned: it refers to the renderer attached to the application's scene, so it must not be
    // used once app is reset.
    engine::Renderer* renderer = nullptr;
    float step = kRaceStep;
    int stepsPerFrame = 5;

    // Builds the window first, then the application, then the renderer that joins the two, and
    // only then loads a scene. On return the scene is already running and warmed up, so the
    // benchmarks time none of this work. A failed setup ends the process, as there would be
    // nothing to measure.
    Bench(bool race, int width, int height) {
        dataDir =
            std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()));
        engine::Log::SetConsoleEnabled(false);
        racer::RegisterAllComponents();
        engine::RegisterTerrainComponents();
        fire::RegisterFireComponents();
        engine::WindowOptions options;
        options.width = width;
        options.height = height;
        options.vsync = false;
        std::string error;
        window = engine::Window::Open(options, error);
        if (!window) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
            std::exit(1);
        }
        engine::ApplicationOptions appOptions;
        appOptions.dataDir = dataDir.string();
        // The same seed for every Bench, so that runs of one scene start from the same random
        // state.
        appOptions.seed = 7;
        app = std::make_unique<engine::Application>(appOptions);
        racer::RegisterLoaders(*app);
        renderer = &engine::Renderer::Attach(app->scene(), *window);
        // Keeps the many setup steps below from drawing; Frame switches drawing on for its last
        // step alone.
        renderer->setDrawOnStep(false);
        app->scene().System<engine::UiEventSystem>().SetScreenSize(window->drawableSize());
        if (race)
            StartRace();
        else
            LightFire();
        // Half a second of game time in either scene: 30 frames of 5/300 s or of 1/60 s. Frame
        // leaves drawing off, which Steps relies on.
        for (int i = 0; i < 30; ++i)
            Frame();  // textures and buffers in place
    }
    // The application goes before the window its renderer was given. Both are reset by hand
    // because members would otherwise outlive this body, and the folder would be removed while the
    // application still existed.
    ~Bench() {
        app.reset();
        window.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    // Gets the race going the way a player does: waits for the main display, presses its start
    // button and lets the countdown pass.
    void StartRace() {
        step = kRaceStep;
        stepsPerFrame = 5;
        if (!app->scene().LoadScene("Scenes/Game"))
            std::exit(1);
        racer::Game* game = nullptr;
        // The game and its display appear only as the scene steps, so both are looked up again
        // after each step. The wait ends after 100 steps, a third of a second of game time; a
        // display still absent then is reported below.
        for (int i = 0; i < 100 && !(game && game->main_ui); ++i) {
            app->Step(step);
            game = racer::Game::Instance();
        }
        engine::Transform* start = game && game->main_ui
                                       ? racer::TransformExtensions::GetChildByName(
                                             game->main_ui->transform(), "StartButton")
                                       : nullptr;
        if (start == nullptr) {
            std::fprintf(stderr, "render_bench: no race display\n");
            std::exit(1);
        }
        start->gameObject().GetComponent<engine::Button>()->Click();
        // 900 steps of 1/300 s make 3 s of game time.
        for (int i = 0; i < 300 * 3; ++i)  // the countdown, and a second of running
            app->Step(step);
    }

    void LightFire() {
        step = kFireStep;
        stepsPerFrame = 1;
        engine::Scene& scene = app->scene();
        if (!scene.LoadScene("Scenes/FireDemo"))
            std::exit(1);
        auto* igniter =
            dynamic_cast<engine::GameObject*>(app->resources().Load("Fire/Igniter").get());
        engine::Terrain* terrain = scene.FindObjectOfType<engine::Terrain>();
        if (igniter == nullptr || terrain == nullptr)
            std::exit(1);
        for (const engine::Vector3 at : {engine::Vector3(64, 0, 56), engine::Vector3(70, 0, 66)}) {
            // The sampled height is added to the terrain's own y, and the igniter starts 2 units
            // above that: a sample of 3 on a terrain at y = 10 gives 15.
            const float y = terrain->SampleHeight(at) + terrain->GetPosition().y + 2;
            scene.Instantiate(*igniter, {at.x, y, at.z}, engine::Quaternion(1, 0, 0, 0));
        }
        // 150 steps of 1/60 s are 2.5 s of burning; the constructor's 30 frames bring it to 3 s
        // before timing starts.
        for (int i = 0; i < 150; ++i)  // a front of flames by now
            app->Step(step);
    }

    /// One windowed frame: the steps of 1/60 s, the last drawn, then the swap.
    void Frame() {
        for (int i = 0; i < stepsPerFrame; ++i) {
            renderer->setDrawOnStep(i == stepsPerFrame - 1);
            app->Step(step);
        }
        renderer->setDrawOnStep(false);
        window->Finish();
        window->Swap();
    }
};

// Used both when registering a benchmark and when looking up its result, so the two names agree.
std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Times whole frames. The Bench is built before the loop, where the clock is not yet running. The
// rate counter divides iterations by elapsed time: 240 frames in 4 s give 60.
void Frames(benchmark::State& state, bool race, int w, int h) {
    Bench bench(race, w, h);
    for (auto _ : state)
        bench.Frame();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Times drawing alone: no step runs inside the loop, so the same moment of the scene is drawn
// again and again. Finish is inside the loop so that its wait counts towards the draw.
void Draws(benchmark::State& state, bool race, int w, int h) {
    Bench bench(race, w, h);
    for (auto _ : state) {
        bench.renderer->Draw(bench.app->scene());
        bench.window->Finish();
    }
    // Read once after the loop, which is enough because the scene did not change between draws.
    state.counters["meshes"] = bench.renderer->stats().meshes;
    state.counters["particles"] = bench.renderer->stats().particles;
    state.counters["draw_calls"] = bench.renderer->stats().drawCalls;
    state.counters["grass"] = bench.renderer->stats().grassBlades;
}

// The window is only 64x64 because its size matters to nothing but the untimed warm-up frames.
void Steps(benchmark::State& state, bool race) {
    Bench bench(race, 64, 64);
    for (auto _ : state)
        bench.app->Step(bench.step);  // nothing drawn: the headless cost
}

/// Keeps the mean time per iteration of every finished run.
class Collector final : public benchmark::ConsoleReporter {
public:
    // Prints the usual table through the base class, then stores the mean. The accumulated time
    // covers all iterations, so 3 s over 1500 iterations is kept as 0.002 s. A run without
    // iterations is left out, which avoids dividing by zero.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a driver already set in the environment. This has to precede the
    // first window, when SDL picks its driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int sizes[][2] = {{540, 960}, {1280, 720}};
    for (const auto& s : sizes) {
        const std::string size = Size(s[0], s[1]);
        // Fixed iteration counts make each run cover the same stretch of the race, here 240 frames
        // or 4 s, and spare the library from calling the function repeatedly to find a count,
        // which would rebuild the Bench each time.
        benchmark::RegisterBenchmark(("race_frame/" + size).c_str(), Frames, true, s[0], s[1])
            ->Iterations(240)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("race_draw/" + size).c_str(), Draws, true, s[0], s[1])
            ->Iterations(120)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("race_step", Steps, true)
        ->Iterations(1500)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("fire_frame/1280x720", Frames, false, 1280, 720)
        ->Iterations(180)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("fire_draw/1280x720", Draws, false, 1280, 720)
        ->Iterations(90)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("fire_step", Steps, false)
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // Seconds to milliseconds, with 0 for a benchmark that did not run, for example one excluded
    // by a filter on the command line.
    const auto ms = [&](const std::string& name) {
        auto it = collector.seconds.find(name);
        return it == collector.seconds.end() ? 0.0 : it->second * 1000.0;
    };
    // Derived from the mean frame time: 12.5 ms gives 80. The test keeps a missing result at 0
    // instead of dividing by it.
    const auto fps = [&](const std::string& name) {
        const double t = ms(name);
        return t > 0 ? 1000.0 / t : 0.0;
    };
    // The library appends the iteration count and "real_time" to the registered name. A changed
    // Iterations call above therefore needs the same change in these lookups, or the line prints
    // 0.
    std::printf("race_step_ms=%.3f\n", ms("race_step/iterations:1500/real_time"));
    for (const auto& s : sizes) {
        const std::string size = Size(s[0], s[1]);
        std::printf("race_render_ms_%s=%.2f\n", size.c_str(),
                    ms("race_draw/" + size + "/iterations:120/real_time"));
    }
    std::printf("fire_step_ms=%.3f\n", ms("fire_step/iterations:300/real_time"));
    std::printf("fire_render_ms_1280x720=%.2f\n", ms("fire_draw/1280x720/iterations:90/real_time"));
    for (const auto& s : sizes) {
        const std::string size = Size(s[0], s[1]);
        std::printf("race_fps_%s=%.1f\n", size.c_str(),
                    fps("race_frame/" + size + "/iterations:240/real_time"));
    }
    std::printf("fire_fps_1280x720=%.1f\n", fps("fire_frame/1280x720/iterations:180/real_time"));
    return 0;
}
