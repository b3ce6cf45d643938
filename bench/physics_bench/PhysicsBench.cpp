// physics_bench: prints the Google Benchmark table, then
//   physics_race_ms=<x>         one race: 20,000 frames at 1/300 s, about 300 colliders, three
//                               racers each doing SimpleMove and two ground probes per frame,
//                               six standing NPC controllers, each casting a line of sight
//                               while its racer is within 9 units
//   physics_query_allocs=<n>    heap allocations made by 10,000 ray casts and overlap boxes
// Goals: a race well under 1000 ms (aim: under 250); no allocation per query.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TagsAndLayers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"

// Every allocation is counted, so that the query loop can prove it allocates nothing. The
// replacements pair malloc with free themselves; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using engine::Vector3;

constexpr float kDt = 1.0f / 300.0f;
constexpr int kRaceFrames = 20000;

/// A racer: moves forward and probes the ground twice per frame, as the racer core does.
class BenchRacer final : public engine::ComponentOf<BenchRacer> {
public:
    static constexpr std::string_view kTypeName = "BenchRacer";
    engine::Ref<engine::CharacterController> controller;
    std::uint32_t ground = 0;
    int hits = 0;
    void Update() override {
        engine::Transform& t = transform();
        engine::RaycastHit hit;
        // Through the controller, as the racer probes: the ground its moves keep listed.
        for (int probe = 0; probe < 2; ++probe) {
            if (controller->Raycast(t.position() + t.up(), -t.up(), hit, 1.1f, ground))
                ++hits;
        }
        controller->SimpleMove(t.forward() * 4.0f);
        const Vector3 p = t.position();
        t.setPosition(Vector3(p.x, p.y, p.z));  // back on its road's line, as the racer does
    }
};

/// An NPC standing on the road: line of sight to its racer while it is within reach (9 units,
/// the robber's), as the NPCs do.
class BenchNpc final : public engine::ComponentOf<BenchNpc> {
public:
    static constexpr std::string_view kTypeName = "BenchNpc";
    engine::Ref<engine::Transform> target;
    void Update() override {
        const Vector3 self = transform().position();
        const Vector3 other = target->position();
        if (glm::length(other - self) > 9.0f)
            return;
        engine::RaycastHit hit;
        const Vector3 eye(0, 0.5f, 0);
        engine::Physics::Linecast(self + eye, other + eye, hit);
    }
};

struct Race {
    std::unique_ptr<engine::Application> app;
    std::vector<BenchRacer*> racers;

    Race() {
        engine::Log::SetConsoleEnabled(false);
        engine::RegisterPhysicsComponents();
        app = std::make_unique<engine::Application>(engine::ApplicationOptions{});
        engine::Scene& scene = app->scene();
        const int ground = app->tagsAndLayers().LayerIndex("ground").value_or(0);
        const char* kinds[] = {"general", "fire", "patient", "robber"};
        // Three roads of 90 segments (4 units each: 360 units, a race at 4-8 units/s), and ten
        // fire boxes per road: 300 colliders.
        for (int road = 0; road < 3; ++road) {
            engine::GameObject& roadObject = scene.CreateGameObject("road" + std::to_string(road));
            roadObject.transform().setPosition(Vector3(float(road) * 4, 0, 0));
            for (int i = 0; i < 90; ++i) {
                engine::GameObject& seg = scene.CreateGameObject("seg", &roadObject.transform());
                seg.setTag(kinds[(i / 3) % 4]);
                seg.setLayer(ground);
                seg.transform().setLocalPosition(Vector3(0, -0.5f, 2.0f + 4.0f * float(i)));
                seg.AddComponent<engine::BoxCollider>().setSize(Vector3(3, 1, 4));
            }
            for (int i = 0; i < 10; ++i) {
                engine::GameObject& fire = scene.CreateGameObject("fire", &roadObject.transform());
                fire.setTag("flame");
                fire.transform().setLocalPosition(Vector3(0, 1, 30.0f + 30.0f * float(i)));
                auto& box = fire.AddComponent<engine::BoxCollider>();
                box.setSize(Vector3(2, 2, 0.5f));
                box.setIsTrigger(true);
            }
            engine::GameObject& racer = scene.CreateGameObject("racer");
            racer.transform().setPosition(Vector3(float(road) * 4, 0.05f, 1));
            auto& cc = racer.AddComponent<engine::CharacterController>();
            cc.setCenter(Vector3(0, 1, 0));
            auto& br = racer.AddComponent<BenchRacer>();
            br.controller = cc;
            br.ground = engine::LayerMask::GetMask({"ground"});
            racers.push_back(&br);
            for (int n = 0; n < 2; ++n) {
                engine::GameObject& npc = scene.CreateGameObject("npc");
                npc.transform().setPosition(
                    Vector3(float(road) * 4 + 1.2f, 0.05f, 100.0f + 150.0f * float(n)));
                npc.AddComponent<engine::CharacterController>().setCenter(Vector3(0, 1, 0));
                npc.AddComponent<BenchNpc>().target = racer.transform();
            }
        }
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            app->Step(kDt);
    }
};

void BM_RaceFrame(benchmark::State& state) {
    Race race;
    race.Run(10);
    int frames = 0;
    for (auto _ : state) {
        race.app->Step(kDt);
        if (++frames == 15000) {  // keep the racers on their roads
            state.PauseTiming();
            for (BenchRacer* r : race.racers) {
                const Vector3 p = r->transform().position();
                r->transform().setPosition(Vector3(p.x, p.y, 1));
            }
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RaceFrame);

// A step over a world of still colliders none of which had a setting written: its cost should
// not grow with their number.
void BM_StepStillColliders(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::RegisterPhysicsComponents();
    engine::Application app(engine::ApplicationOptions{});
    engine::Scene& scene = app.scene();
    for (int i = 0; i < int(state.range(0)); ++i) {
        engine::GameObject& box = scene.CreateGameObject("box");
        box.transform().setPosition(Vector3(float(i % 32) * 2, 0, float(i / 32) * 2));
        box.AddComponent<engine::BoxCollider>();
    }
    app.Step(kDt);
    for (auto _ : state)
        app.Step(kDt);
}
BENCHMARK(BM_StepStillColliders)->Arg(100)->Arg(1000);

void BM_GroundProbe(benchmark::State& state) {
    Race race;
    race.Run(2);
    const std::uint32_t mask = engine::LayerMask::GetMask({"ground"});
    engine::RaycastHit hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            engine::Physics::Raycast(Vector3(0, 1.05f, 57), Vector3(0, -1, 0), hit, 1.1f, mask));
    }
}
BENCHMARK(BM_GroundProbe);

// The same probe asked of the racer standing there, after its moves listed the ground around it.
void BM_ControllerGroundProbe(benchmark::State& state) {
    Race race;
    engine::Transform& racer = race.racers.front()->transform();
    racer.setPosition(Vector3(0, 0.05f, 57));
    race.Run(2);
    const engine::CharacterController& controller = *race.racers.front()->controller;
    const std::uint32_t mask = engine::LayerMask::GetMask({"ground"});
    const Vector3 from = racer.position() + Vector3(0, 1, 0);
    engine::RaycastHit hit;
    if (!controller.Raycast(from, Vector3(0, -1, 0), hit, 1.1f, mask))
        state.SkipWithError("the probe finds no ground");
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.Raycast(from, Vector3(0, -1, 0), hit, 1.1f, mask));
    }
}
BENCHMARK(BM_ControllerGroundProbe);

void BM_OverlapBox10(benchmark::State& state) {
    Race race;
    race.Run(2);
    std::array<engine::Ref<engine::Collider>, 10> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            engine::Physics::OverlapBox(Vector3(4, 0, 57), Vector3(2, 1, 6), buffer));
    }
}
BENCHMARK(BM_OverlapBox10);

// An NPC's line of sight to a racer five units away: from inside its own capsule to the racer's.
void BM_LineOfSight(benchmark::State& state) {
    Race race;
    race.Run(2);
    engine::Transform& racer = race.racers.front()->transform();
    racer.setPosition(Vector3(0, 0.05f, 95));
    const Vector3 eye(0, 0.5f, 0);
    const Vector3 from = Vector3(1.2f, 0.05f, 100) + eye;
    const Vector3 to = racer.position() + eye;
    engine::RaycastHit hit;
    if (!engine::Physics::Linecast(from, to, hit) || hit.transform.get() != &racer)
        state.SkipWithError("the line of sight does not end at the racer");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Physics::Linecast(from, to, hit));
}
BENCHMARK(BM_LineOfSight);

double RaceMilliseconds() {
    Race race;
    const auto start = std::chrono::steady_clock::now();
    race.Run(kRaceFrames);
    const auto end = std::chrono::steady_clock::now();
    int hits = 0;
    for (BenchRacer* r : race.racers)
        hits += r->hits;
    if (hits < kRaceFrames * 3 * 2 * 9 / 10)
        std::printf("warning: the racers left the ground (%d probe hits)\n", hits);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

long long QueryAllocations() {
    Race race;
    race.Run(2);
    const std::uint32_t mask = engine::LayerMask::GetMask({"ground"});
    std::array<engine::Ref<engine::Collider>, 10> buffer;
    engine::RaycastHit hit;
    const long long before = gAllocations.load();
    for (int i = 0; i < 10000; ++i) {
        engine::Physics::Raycast(Vector3(0, 1.05f, float(i % 300)), Vector3(0, -1, 0), hit, 1.1f,
                                 mask);
        engine::Physics::OverlapBox(Vector3(4, 0, float(i % 300)), Vector3(2, 1, 6), buffer);
    }
    return gAllocations.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("physics_race_ms=%.1f\n", RaceMilliseconds());
    std::printf("physics_query_allocs=%lld\n", QueryAllocations());
    return 0;
}
