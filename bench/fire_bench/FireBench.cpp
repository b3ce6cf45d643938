// fire_bench: the per-frame cost of a burning fire grid of W x H cells (each cell a scene object
// with its FireCell, as the grid builds them) against a flat pass over the same per-cell state.
// A frame is one Application::Step of a scene holding the terrain, its fire manager and the
// grid; the fire was lit 90 frames before the measured frames.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "FlatCells.h"
#include "fire/FireCell.h"
#include "fire/FireComponents.h"
#include "fire/FireGrassRemover.h"
#include "fire/FireGrid.h"
#include "fire/FireManager.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/assets/Template.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainComponents.h"
#include "platform/terrain/WindZone.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmFrames = 90;
constexpr int kMeasuredFrames = 120;

// Each field is filled by a different benchmark; 0 means that one did not run for this size.
struct Result {
    double gridMs = 0;
    double flatMs = 0;
};
// Keyed by the grid's side length, so the closing report comes out in ascending order. Indexing
// creates a missing entry, which lets either benchmark write its half first.
std::map<int, Result>& Results() {
    static std::map<int, Result> results;
    return results;
}
// Set only by the 512 run of BM_FireGridStep; stays 0 if a filter leaves that run out.
double g_bytesPerCell = 0;

// The second field of statm is the resident set in pages, taken here as 4096 bytes each. If the
// file cannot be read, the result is 0.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

/// A scene with an N-unit terrain of gentle hills, its fire manager, a wind source and a grid
/// of N x N cells in its middle (built at once), before its first frame.
struct BurningScene {
    explicit BurningScene(int n) {
        engine::ApplicationOptions options;
        options.seed = 7;
        app = std::make_unique<engine::Application>(options);
        engine::Log::SetConsoleEnabled(false);
        engine::RegisterEngineComponents();
        engine::RegisterPhysicsComponents();
        engine::RegisterParticleComponents();
        engine::RegisterTerrainComponents();
        fire::RegisterFireComponents();
        engine::Scene& scene = app->scene();

        engine::GameObject& terrainObject = scene.CreateGameObject("Terrain");
        // Kept inactive until its data is set, so the terrain is never active without any.
        terrainObject.SetActive(false);
        engine::Terrain& terrain = terrainObject.AddComponent<engine::Terrain>();
        engine::TerrainGeneratorSettings g;
        g.seed = 3;
        g.size = {static_cast<float>(n), 10, static_cast<float>(n)};
        // One more height sample than units along a side: 128 units need 129 samples to stand one
        // unit apart.
        g.heightmapResolution = n + 1;
        g.detailResolution = n;
        g.alphamapResolution = n;
        g.hillHeight = 2;
        g.hillScale = 40;
        // The order matters: the manager's JSON below refers to textures by number, 0 for the one
        // with fuel and 1 for the burnt ground.
        g.layers = {{"Grass", {0, 1, 0, 1}, engine::TerrainCoverage::Base, 24, 0},
                    {"Scorch", {0, 0, 0, 1}, engine::TerrainCoverage::None, 24, 0}};
        g.details = {{"Grass", {0, 1, 0, 1}, 4, {0}}, {"Burnt", {0, 0, 0, 1}, 0, {}}};
        terrain.SetTerrainData(engine::GenerateTerrainData(g));
        terrainObject.SetActive(true);

        // Staggered construction is off so that the first step builds the whole grid;
        // BM_FireGridStep measures its memory across that single step.
        engine::BuildFromJsonText(scene, R"({"name": "FireManager", "tag": "Fire", "components": [{
            "type": "FireManager", "m_staggeredGridConstruction": false, "m_propagationBias": 1,
            "m_terrainTextures": [
              {"m_textureID": 0, "m_fuelLowerValue": 1.5, "m_fuelHigherValue": 2.5, "m_HPLowerValue": 1,
               "m_HPHigherValue": 2, "m_firePropagationSpeed": 20},
              {"m_textureID": 1, "m_flammable": false, "m_isGroundBurnTexture": true}]}]})",
                                  "fire_bench", &terrain.transform());
        engine::WindZone& wind = scene.CreateGameObject("Wind").AddComponent<engine::WindZone>();
        wind.transform().setEulerAngles({0, 45, 0});
        wind.windMain = 0.8f;
        // The lookup is dereferenced at once, so the manager must have been built before this
        // point.
        scene.FindObjectOfType<fire::FireManager>()->setWindzone(&wind);

        engine::GameObject& gridObject = scene.CreateGameObject("FireGrid");
        grid = &gridObject.AddComponent<fire::FireGrid>();
        gridObject.AddComponent<fire::FireGrassRemover>();
        const float middle = static_cast<float>(n) * 0.5f;
        // Centred on the terrain with one cell per unit: for n = 128 the middle is at 64 and the
        // grid spans the full side.
        grid->IgniterUpdate({}, {middle, 0, middle}, n, n);
    }
    ~BurningScene() {
        // The application goes first, while the console is still off, so that whatever it logs on
        // the way down stays out of the benchmark's output.
        app.reset();
        engine::Log::SetConsoleEnabled(true);
    }

    /// The per-cell state the flat baseline works on, taken from the grid's cells.
    std::vector<firebench::FlatCell> Flat() const {
        std::vector<firebench::FlatCell> out;
        // Columns outside and rows inside, which puts each cell at the same index as the grid's
        // own c * height + r. On a 128 grid, cell (2, 5) is number 261 in both.
        for (int c = 0; c < grid->width(); ++c) {
            for (int r = 0; r < grid->height(); ++r) {
                const fire::FireCell& cell = *grid->cell(c, r);
                firebench::FlatCell f;
                f.ignitionTemperature = cell.ignitionTemperature();
                f.previousIgnition = cell.ignitionTemperature();
                f.counter = cell.iginitionCounter();
                f.process = cell.fireProcessHappening();
                f.indexed = grid->alightCellIndex().contains(c * grid->height() + r);
                f.alight = cell.isAlight();
                f.justStarted = cell.fireJustStarted();
                f.extinguish = cell.extinguish();
                out.push_back(f);
            }
        }
        return out;
    }

    // Owns the scene and everything in it; grid below points into that scene and is valid only as
    // long as this lives.
    std::unique_ptr<engine::Application> app;
    fire::FireGrid* grid = nullptr;
};

// Times whole application steps on a grid that is already burning, and measures the memory its
// cells take on the way. The step that builds the grid and the warm-up stay outside the timed
// loop.
void BM_FireGridStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BurningScene world(n);
    // Hands freed heap pages back to the system first, so that memory left over from an earlier
    // run does not hide the growth. The second trim drops what building the grid used only for a
    // while.
    malloc_trim(0);
    const std::size_t before = ResidentBytes();
    world.app->Step(kDt);  // builds every cell and lights the centre
    malloc_trim(0);
    const std::size_t after = ResidentBytes();
    // A growth of 100 MiB, or 104857600 bytes, over 262144 cells would give 400 bytes per cell.
    if (n == 512)
        g_bytesPerCell = static_cast<double>(after - before) / (512.0 * 512.0);
    // Starts at 1 because the building step above was the first warm frame: 1 + 89 = 90.
    for (int i = 1; i < kWarmFrames; ++i)
        world.app->Step(kDt);

    double totalMs = 0;
    int frames = 0;
    for (auto _ : state) {
        // Timed by hand as well, because the closing report needs the mean per frame after the
        // benchmark has finished.
        const auto start = std::chrono::steady_clock::now();
        world.app->Step(kDt);
        const auto end = std::chrono::steady_clock::now();
        totalMs += std::chrono::duration<double, std::milli>(end - start).count();
        ++frames;
    }
    Results()[n].gridMs = totalMs / frames;
    state.counters["lit"] = world.grid->fireCellsLit();
    state.counters["switched_off"] = world.grid->cellsSwitchedOff();
}

void BM_FlatBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<firebench::FlatCell> cells;
    {
        // The scene lives only in this block. It is gone before timing starts, and the flat pass
        // works on the copied cells alone.
        BurningScene world(n);
        // As many steps as the grid benchmark takes before measuring, so both begin from a fire of
        // the same age.
        for (int i = 0; i < kWarmFrames; ++i)
            world.app->Step(kDt);
        cells = world.Flat();
    }
    double totalMs = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Using the result and clobbering memory keep the compiler from dropping the pass or its
        // writes to the cells.
        benchmark::DoNotOptimize(firebench::FlatFrame(cells));
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        totalMs += std::chrono::duration<double, std::milli>(end - start).count();
        ++frames;
    }
    Results()[n].flatMs = totalMs / frames;
}

// What one burning cell's box test costs: the overlap query against the terrain's heightfield
// (the box always touches the ground it stands on).
double g_overlapUs = 0;
void BM_CellBoxQuery(benchmark::State& state) {
    BurningScene world(128);
    // One step is needed before cell(40, 70) can be read, since the cells are built in it.
    world.app->Step(kDt);
    // Reused by every query, and like the position it is set up outside the timed part.
    std::array<engine::Ref<engine::Collider>, 10> found{};
    const engine::Vector3 at = world.grid->cell(40, 70)->position();
    double totalUs = 0;
    int queries = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine::Physics::OverlapBox(at, {0.5f, 0.5f, 0.5f}, found));
        const auto end = std::chrono::steady_clock::now();
        totalUs += std::chrono::duration<double, std::micro>(end - start).count();
        ++queries;
    }
    g_overlapUs = totalUs / queries;
}
BENCHMARK(BM_CellBoxQuery)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void Sizes(benchmark::internal::Benchmark* b) {
    // 512 has to stay in the list: the bytes per cell and the fire_step_ms line come from that
    // size alone.
    for (int n : {45, 128, 256, 512})
        b->Arg(n);
}

// The fixed count ties the mean to one stretch of the fire, frames 91 to 210, however fast the
// machine is.
BENCHMARK(BM_FireGridStep)
    ->Apply(Sizes)
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);
// 480 passes against the grid's 120 frames; both sides are means per pass, so the counts do not
// affect the ratio.
BENCHMARK(BM_FlatBaseline)
    ->Apply(Sizes)
    ->Iterations(4 * kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program here, before the long runs start.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-10s %14s %14s %8s\n", "cells", "grid step ms", "flat pass ms", "ratio");
    for (const auto& [n, r] : Results()) {
        // The ratio is 0 when a filter skipped the flat pass for this size.
        const double ratio = r.flatMs > 0 ? r.gridMs / r.flatMs : 0;
        std::printf("%4dx%-5d %14.4f %14.4f %8.2f\n", n, n, r.gridMs, r.flatMs, ratio);
    }
    for (const auto& [n, r] : Results()) {
        std::printf("fire_ratio_%dx%d=%.2f\n", n, n, r.flatMs > 0 ? r.gridMs / r.flatMs : 0);
    }
    // Asks with count first, because indexing would add an empty entry and print a step time of 0
    // for a size that never ran.
    if (Results().count(512) != 0)
        std::printf("fire_step_ms_512x512=%.3f\n", Results()[512].gridMs);
    std::printf("fire_cell_box_query_us=%.2f\n", g_overlapUs);
    std::printf("fire_bytes_per_cell=%.0f\n", g_bytesPerCell);
    return 0;
}
