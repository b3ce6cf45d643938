// Whole races at the game's fixed 1/300 s step: how many game seconds one wall second simulates
// (the headless app aims at 1000), and the cost of one race frame.
#include <benchmark/benchmark.h>

#include "RaceWorld.h"
#include "core/Game.h"

namespace {

void BM_WholeRace(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double gameSeconds = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        racer::RaceWorld world(7, level, /*captureLogs=*/false);
        state.ResumeTiming();
        const racer::RaceOutcome r = world.Run(racer::AutopilotMode::Right, 120, /*observe=*/false);
        gameSeconds += static_cast<double>(r.frames) * racer::RaceWorld::kDt;
        frames += r.frames;
        benchmark::DoNotOptimize(r.ranking);
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeRace)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
