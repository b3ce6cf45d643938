// engine_bench: prints the Google Benchmark table, then
//   engine_bytes_per_object=<n>         heap bytes of one object with its Transform and one
//                                       small component that nobody reads in world space (a
//                                       logic object, a container), counted through the
//                                       replaced operator new below
//   engine_bytes_per_placed_object=<n>  the same once its world matrix has been read (a drawn,
//                                       colliding or followed object): the Transform then keeps
//                                       its matrix cache block as well
//   engine_ratio=<x>                    one frame step over N objects / N plain virtual calls
// Goals: the ratio at most 2, at most 512 bytes per object.
#include <malloc.h>  // malloc_usable_size: the size of a block being freed
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "PlainObjects.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

// Every allocation of this program is counted: the live heap (allocated minus freed) in the
// usable bytes of each block, without the allocator's own headers and without changing the
// layout of the blocks (which the timed loops depend on).
namespace {
std::atomic<long long> gLiveBytes{0};

void* CountedAlloc(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    gLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void CountedFree(void* p) noexcept {
    if (p == nullptr)
        return;
    gLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
    return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedFree(p);
}

namespace {

constexpr int kObjects = 10000;

class Spinner final : public engine::ComponentOf<Spinner> {
public:
    static constexpr std::string_view kTypeName = "Spinner";
    void Update() override { ++ticks; }
    int ticks = 0;
};

engine::ApplicationOptions Options() {
    engine::ApplicationOptions options;
    options.dataDir = (std::filesystem::temp_directory_path() / "engine_bench").string();
    return options;
}

void BM_EngineStep(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Application app(Options());
    for (int i = 0; i < kObjects; ++i)
        app.scene().CreateGameObject("object").AddComponent<Spinner>();
    app.Step(1.0f / 300);  // Start runs once
    for (auto _ : state)
        app.Step(1.0f / 300);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(MakePlainObject());
    for (auto _ : state) {
        for (auto& o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Medians of several runs: the figures must hold on a busy machine too.
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainVirtualLoop)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Remembers each benchmark's time per iteration for the closing ratio.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: the figures are parsed
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (name.size() < 7 || name.compare(name.size() - 7, 7, "_median") != 0)
                continue;
            const double perIteration = run.GetAdjustedRealTime();
            if (run.benchmark_name().rfind("BM_EngineStep", 0) == 0)
                engine = perIteration;
            if (run.benchmark_name().rfind("BM_PlainVirtualLoop", 0) == 0)
                plain = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double engine = 0;
    double plain = 0;
};

struct ObjectBytes {
    std::size_t plain = 0;   // engine_bytes_per_object
    std::size_t placed = 0;  // engine_bytes_per_placed_object
};

// Live heap bytes that one more object takes (the object, its Transform, one small component
// and its share of the scene's tables at their current capacity), averaged over many; then the
// same objects once each world matrix has been read. Both in one scene, so no freed pool slot
// is handed out again and counted as free.
ObjectBytes BytesPerObject() {
    engine::Log::SetConsoleEnabled(false);
    engine::Application app(Options());
    app.scene().CreateGameObject("warm-up").AddComponent<Spinner>();
    app.Step(1.0f / 300);
    constexpr int kMeasured = 10000;
    std::vector<engine::Transform*> made;
    made.reserve(kMeasured);
    const long long before = gLiveBytes.load();
    for (int i = 0; i < kMeasured; ++i) {
        engine::GameObject& object = app.scene().CreateGameObject("object");
        object.AddComponent<Spinner>();
        made.push_back(&object.transform());
    }
    app.Step(1.0f / 300);  // Start moves them into the update pass
    const long long after = gLiveBytes.load();
    for (const engine::Transform* t : made)
        benchmark::DoNotOptimize(t->localToWorldMatrix());
    const long long placed = gLiveBytes.load();
    ObjectBytes bytes;
    bytes.plain = static_cast<std::size_t>((after - before) / kMeasured);
    bytes.placed = static_cast<std::size_t>((placed - before) / kMeasured);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Measured first, while no freed slot or pooled memory from the benchmarks can be reused.
    const ObjectBytes bytesPerObject = BytesPerObject();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("engine_bytes_per_object=%zu\n", bytesPerObject.plain);
    std::printf("engine_bytes_per_placed_object=%zu\n", bytesPerObject.placed);
    const double ratio = reporter.plain > 0 ? reporter.engine / reporter.plain : 0;
    std::printf("engine_ratio=%.2f\n", ratio);
    return 0;
}
