// motion_bench: the per-frame cost of the motion systems at the sizes the game and the fire
// demo use: hundreds of small flame particle systems, a water jet whose particles line-cast
// against the world, many tweens and many animators; plus the heap allocations one steady
// particle step makes (the goal is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/assets/ResourceStore.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleSystemManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"

namespace {

// Counts allocations only, never frees. Relaxed order is enough because the value is a plain tally
// that orders no other memory, and its constant initialisation makes it ready for allocations made
// before main.
std::atomic<long long> gAllocations{0};

// Backs both forms of operator new. malloc may return null for zero bytes, which would look like a
// failure here, so an empty request takes one byte instead.
void* Allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Must stay paired with the malloc in Allocate; free also accepts null, as operator delete has to.
void Release(void* p) noexcept {
    std::free(p);
}

}  // namespace

// Every allocation of the process is counted (the figures read differences).
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The sized forms ignore the size, since free needs only the pointer. They are replaced too so
// that every pointer from Allocate goes back through free.
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

// One frame at 60 per second, so the 120 warm-up steps below cover two simulated seconds.
constexpr float kDt = 1.0f / 60.0f;

// Gives every benchmark here the same seed and a data directory under the system's temporary path.
engine::ApplicationOptions Options() {
    engine::ApplicationOptions options;
    options.dataDir = (std::filesystem::temp_directory_path() / "motion-bench").string();
    options.seed = 5;
    return options;
}

// Owns an application filled with flame systems that are already in a steady state when the
// constructor returns, so callers can measure Step at once. The application is a member with its
// own initialiser, so it exists before the constructor body creates objects in it.
struct Flames {
    engine::Application app{Options()};
    explicit Flames(int count) {
        engine::RegisterParticleComponents();
        for (int i = 0; i < count; ++i) {
            engine::GameObject& o = app.scene().CreateGameObject("flame");
            // Lays the flames out in rows of 20, one unit apart: flame 45 stands at x = 5, z = 2.
            o.transform().setPosition(
                engine::Vector3(static_cast<float>(i % 20), 0, static_cast<float>(i / 20)));
            // Stays inactive while the particle system is added and set up, so activation below
            // finds all the settings in place.
            o.SetActive(false);
            auto& ps = o.AddComponent<engine::ParticleSystem>();
            ps.editMain().duration = 1;
            ps.editMain().startLifetime = 0.8f;
            ps.editMain().startSpeed = 1;
            ps.editMain().startSize = 0.3f;
            ps.editMain().gravityModifier = -0.1f;
            ps.editEmission().rateOverTime = 25;
            ps.editShape().shapeType = engine::ParticleSystemShapeType::Sphere;
            ps.editShape().radius = 0.2f;
            ps.editColorOverLifetime().enabled = true;
            ps.editSizeOverLifetime().enabled = true;
            o.SetActive(true);
        }
        // Two seconds outlast the 0.8 s lifetime, so by the end old particles expire as new ones
        // appear. At 25 a second that is roughly 25 * 0.8 = 20 live particles per flame.
        for (int i = 0; i < 120; ++i)
            app.Step(kDt);  // steady state
    }
    // Steps the particle manager alone, unlike the warm-up, which steps the whole application; the
    // figures therefore leave out the other systems.
    void Step() { app.scene().System<engine::ParticleSystemManager>().Step(app.scene(), kDt); }
};

// Builds and warms up the flames before the timed loop, so only the particle steps are measured.
void BM_FlameSystems(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    Flames flames(static_cast<int>(state.range(0)));
    for (auto _ : state)
        flames.Step();
    // Read once after the last step, so it shows the live count at the end and not an average. It
    // tells how many particles a step's time was spent on.
    state.counters["particles"] = static_cast<double>(
        flames.app.scene().System<engine::ParticleSystemManager>().totalParticles());
}
BENCHMARK(BM_FlameSystems)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// Times one emitter whose particles collide with a wall, stepping only the particle manager once
// the jet is running.
void BM_WaterJet(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Application app(Options());
    engine::RegisterPhysicsComponents();
    engine::RegisterParticleComponents();
    engine::GameObject& wall = app.scene().CreateGameObject("flame");
    // With a depth of 1 the wall's near face is at z = 5.5. A particle heading there at speed 8
    // needs about 0.7 s, well inside its 1.5 s lifetime, so particles can reach the wall before
    // they expire.
    wall.transform().setPosition(engine::Vector3(0, 0, 6));
    wall.AddComponent<engine::BoxCollider>().setSize(engine::Vector3(4, 4, 1));
    engine::GameObject& jet = app.scene().CreateGameObject("water");
    jet.SetActive(false);
    auto& ps = jet.AddComponent<engine::ParticleSystem>();
    ps.editMain().startLifetime = 1.5f;
    ps.editMain().startSpeed = 8;
    ps.editMain().gravityModifier = 0.3f;
    ps.editShape().angle = 8;
    ps.editShape().radius = 0.05f;
    ps.editEmission().rateOverTime = 120;
    ps.editCollision().enabled = true;
    ps.editCollision().bounce = 0.2f;
    ps.editCollision().sendCollisionMessages = true;
    ps.editTrigger().enabled = true;
    jet.SetActive(true);
    // Two seconds exceed the 1.5 s lifetime, so the particle count has levelled off before timing
    // starts. Emission at 120 a second bounds it near 120 * 1.5 = 180.
    for (int i = 0; i < 120; ++i)
        app.Step(kDt);
    auto& manager = app.scene().System<engine::ParticleSystemManager>();
    for (auto _ : state)
        manager.Step(app.scene(), kDt);
    state.counters["particles"] = ps.particleCount();
}
BENCHMARK(BM_WaterJet)->Unit(benchmark::kMicrosecond);

// Effect one-shots as the game spawns them on racers: a burst of 40 that ages out, then a stop
// callback. One iteration is the whole play of `count` of them at 300 steps a second, nobody
// looking at their particles, until the last one stopped.
class StopCounter final : public engine::ComponentOf<StopCounter> {
public:
    static constexpr std::string_view kTypeName = "StopCounter";
    // Borrowed from the benchmark that sets it. It has to be set before the system can stop,
    // because the callback writes through it unchecked.
    int* stopped = nullptr;
    void OnParticleSystemStopped() override { ++*stopped; }
};

// Each iteration creates its effects, plays them to the end and destroys them, with only the
// playing timed. The step total runs on over all iterations, while the stop count starts again in
// each.
void BM_OneShotEffects(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Application app(Options());
    engine::RegisterParticleComponents();
    const int count = static_cast<int>(state.range(0));
    auto& manager = app.scene().System<engine::ParticleSystemManager>();
    int stopped = 0;
    long long steps = 0;
    for (auto _ : state) {
        // Creating and configuring the effects is kept out of the measured time.
        state.PauseTiming();
        std::vector<engine::GameObject*> effects;
        for (int i = 0; i < count; ++i) {
            engine::GameObject& o = app.scene().CreateGameObject("effect");
            o.transform().setPosition(engine::Vector3(static_cast<float>(i), 1, 0));
            o.SetActive(false);
            auto& ps = o.AddComponent<engine::ParticleSystem>();
            ps.editMain().looping = false;
            ps.editMain().duration = 1;
            ps.editMain().simulationSpace = engine::ParticleSystemSimulationSpace::World;
            ps.editMain().startLifetimeRange = engine::Vector2(0.56f, 0.8f);
            ps.editMain().gravityModifier = -0.25f;
            // The timed loop ends only through this callback; with another stop action the count
            // would not rise and the loop would not finish.
            ps.editMain().stopAction = engine::ParticleSystemStopAction::Callback;
            // With no continuous emission, the burst is the only source of particles.
            ps.editEmission().rateOverTime = 0;
            ps.editEmission().bursts.push_back(engine::ParticleBurst{0, 40, 1, 0.01f});
            ps.editShape().shapeType = engine::ParticleSystemShapeType::Sphere;
            ps.editColorOverLifetime().enabled = true;
            o.AddComponent<StopCounter>().stopped = &stopped;
            o.SetActive(true);
            effects.push_back(&o);
        }
        stopped = 0;
        state.ResumeTiming();
        // Runs until every effect has reported its stop, so the number of steps follows from the
        // effects and is not fixed here.
        while (stopped < count) {
            manager.Step(app.scene(), 1.0f / 300);
            ++steps;
        }
        state.PauseTiming();
        // Removes the finished effects at once, so the next iteration does not step over leftovers
        // from this one.
        for (engine::GameObject* o : effects)
            app.scene().DestroyImmediate(*o);
        state.ResumeTiming();
    }
    // kAvgIterations divides the total by the iteration count, so the table shows the steps of one
    // whole play.
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneShotEffects)->Arg(4)->Arg(40)->Unit(benchmark::kMicrosecond);

// Times the tween engine alone over a constant number of moving transforms.
void BM_Tweens(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Application app(Options());
    for (int i = 0; i < state.range(0); ++i) {
        // The tweens must keep running while they are timed. A single 0.7 s move would be over
        // after 42 steps of 1/60 s, and the rest of the loop would measure an idle engine.
        engine::Transform& t = app.scene().CreateGameObject("coin").transform();
        engine::Tweens::Move(t, engine::Vector3(1, 2, 3), 0.7f)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    auto& tweens = app.scene().System<engine::TweenEngine>();
    // One step before timing keeps any first-step work out of the figures.
    tweens.Step(app.scene(), kDt);
    for (auto _ : state)
        tweens.Step(app.scene(), kDt);
}
BENCHMARK(BM_Tweens)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// Hears OnAnimatorMove, as a game's root-motion reader does.
class MoveReader final : public engine::ComponentOf<MoveReader> {
public:
    static constexpr std::string_view kTypeName = "MoveReader";
    engine::Vector3 last{0, 0, 0};
    void OnAnimatorMove() override {
        // Looked up on each call, since BM_Animators adds this component before the Animator.
        // Without an Animator, the last value stays.
        if (engine::Animator* a = gameObject().GetComponent<engine::Animator>())
            last = a->deltaPosition();
    }
};
/// Keeps the do-nothing OnAnimatorMove, as a game's event listener does.
class QuietListener final : public engine::ComponentOf<QuietListener> {
public:
    static constexpr std::string_view kTypeName = "QuietListener";
};

// Animators stepping racers' legs; the second argument 1 also reads every bone's world matrix
// after each step, as a drawn frame does (0: nobody looks, as in a headless race); the third
// argument 1 gives each racer a component that hears OnAnimatorMove and one that does not, as
// the game's racers have.
void BM_Animators(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Application app(Options());
    engine::RegisterAnimationComponents();
    // The legs swing in opposite phase between 30 and -30 degrees. Their first and last keys
    // match, so the loop has no jump. The curve with the empty path moves the animated object
    // itself one unit along z per 0.8 s cycle, and the event falls on the clip's last moment.
    auto clip = engine::AnimationClip::FromJson(R"({ "length": 0.8, "loop": true, "curves": [
        { "path": "LegL", "property": "localRotation", "interpolation": "smooth",
          "keys": [ { "time": 0, "value": [30, 0, 0] }, { "time": 0.4, "value": [-30, 0, 0] }, { "time": 0.8, "value": [30, 0, 0] } ] },
        { "path": "LegR", "property": "localRotation", "interpolation": "smooth",
          "keys": [ { "time": 0, "value": [-30, 0, 0] }, { "time": 0.4, "value": [30, 0, 0] }, { "time": 0.8, "value": [-30, 0, 0] } ] },
        { "path": "", "property": "localPosition", "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.8, "value": [0, 0, 1] } ] } ],
      "events": [ { "time": 0.8, "function": "OnAnimationEvent", "stringParameter": "run_finish" } ] })",
                                                "Bench/run");
    // Stored under the name the controller's JSON uses for its clip; the two strings must stay the
    // same.
    app.resources().Add("Bench/run", std::move(clip));
    auto controller =
        engine::AnimatorController::FromJson(R"({ "clips": { "0": "Bench/run" } })", "Bench/ctrl");
    // The store takes over the controller and returns it under a more general type, hence the
    // cast. The raw pointer is shared by all the racers and relies on the store keeping the
    // resource.
    auto* ctrl = static_cast<engine::AnimatorController*>(
        app.resources().Add("Bench/ctrl", std::move(controller)).get());
    std::vector<engine::Transform*> bones;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject& o = app.scene().CreateGameObject("racer");
        // The child names must match the curve paths "LegL" and "LegR", or the clip has no bones
        // to pose.
        bones.push_back(&app.scene().CreateGameObject("LegL", &o.transform()).transform());
        bones.push_back(&app.scene().CreateGameObject("LegR", &o.transform()).transform());
        if (state.range(2) != 0) {
            o.AddComponent<QuietListener>();
            o.AddComponent<MoveReader>();
        }
        o.AddComponent<engine::Animator>().setController(ctrl);
    }
    const bool read = state.range(1) != 0;
    auto& animators = app.scene().System<engine::AnimatorSystem>();
    // The first step is taken untimed, so setup done on first contact with the animators does not
    // count.
    animators.Step(app.scene(), kDt);
    for (auto _ : state) {
        animators.Step(app.scene(), kDt);
        // Two matrices per racer, so 200 reads a step for 100 racers. DoNotOptimize keeps the
        // compiler from dropping reads whose results are not used.
        if (read) {
            for (const engine::Transform* bone : bones)
                benchmark::DoNotOptimize(bone->localToWorldMatrix());
        }
    }
}
// The last two rows each change one switch against {100, 0, 0}, so the difference in time is the
// cost of the matrix reads or of the listeners.
BENCHMARK(BM_Animators)
    ->Args({10, 0, 0})
    ->Args({100, 0, 0})
    ->Args({100, 1, 0})
    ->Args({100, 0, 1})
    ->Unit(benchmark::kMicrosecond);

// Racers running down their roads while their animators pose them: each step moves every root
// forward and reads the world matrix of an emitter on a posed bone, as a waiting spray on a
// racer's spine does (its stamp, then the matrix, since the placement changed).
void BM_RunningRacers(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Application app(Options());
    engine::RegisterAnimationComponents();
    // The hips bob between heights 0.95 and 1, while the spine holds a constant 10 degrees. The
    // spine's own pose thus stays the same, but its world placement still changes through its
    // parents.
    auto clip = engine::AnimationClip::FromJson(R"({ "length": 0.8, "loop": true, "curves": [
        { "path": "Hips", "property": "localPosition", "interpolation": "smooth",
          "keys": [ { "time": 0, "value": [0, 0.95, 0] }, { "time": 0.4, "value": [0, 1, 0] }, { "time": 0.8, "value": [0, 0.95, 0] } ] },
        { "path": "Hips/Spine", "property": "localRotation",
          "keys": [ { "time": 0, "value": [10, 0, 0] }, { "time": 0.8, "value": [10, 0, 0] } ] } ] })",
                                                "Bench/runner");
    app.resources().Add("Bench/runner", std::move(clip));
    auto controller = engine::AnimatorController::FromJson(
        R"({ "clips": { "0": "Bench/runner" } })", "Bench/runnerCtrl");
    auto* ctrl = static_cast<engine::AnimatorController*>(
        app.resources().Add("Bench/runnerCtrl", std::move(controller)).get());
    std::vector<engine::Transform*> roots;
    std::vector<engine::Transform*> emitters;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject& racer = app.scene().CreateGameObject("racer");
        racer.transform().setPosition(engine::Vector3(static_cast<float>(i), 0, 0));
        // Builds the chain racer, Model, Hips, Spine, Emitter. The Animator sits on Model, so the
        // paths "Hips" and "Hips/Spine" start there. The racer root above it is moved only by the
        // benchmark, and the emitter has no curve of its own.
        engine::GameObject& model = app.scene().CreateGameObject("Model", &racer.transform());
        engine::GameObject& hips = app.scene().CreateGameObject("Hips", &model.transform());
        engine::GameObject& spine = app.scene().CreateGameObject("Spine", &hips.transform());
        engine::GameObject& emitter = app.scene().CreateGameObject("Emitter", &spine.transform());
        emitter.transform().setLocalPosition(engine::Vector3(0, 0.1f, -0.2f));
        model.AddComponent<engine::Animator>().setController(ctrl);
        roots.push_back(&racer.transform());
        emitters.push_back(&emitter.transform());
    }
    auto& animators = app.scene().System<engine::AnimatorSystem>();
    for (auto _ : state) {
        // The roots move before the animators step, so the reads below see both changes of the
        // frame. 0.02 a step is 1.2 units a second at 60 steps.
        for (engine::Transform* root : roots)
            root->setPosition(root->position() + engine::Vector3(0, 0, 0.02f));
        animators.Step(app.scene(), kDt);
        for (const engine::Transform* emitter : emitters) {
            // Both reads belong to the measured cost; DoNotOptimize makes the compiler keep them.
            benchmark::DoNotOptimize(emitter->worldMatrixStamp());
            benchmark::DoNotOptimize(emitter->localToWorldMatrix());
        }
    }
}
BENCHMARK(BM_RunningRacers)->Arg(3)->Arg(100)->Unit(benchmark::kMicrosecond);

// Allocations of one steady particle step over many flame systems (emission and retirement
// balance, so the buffers reserved at start suffice).
double AllocationsPerParticleStep() {
    // Takes the difference of the global allocation count around 300 steps. Allocations on any
    // thread through the replaced operators would be included.
    engine::Log::SetConsoleEnabled(false);
    Flames flames(200);
    constexpr int kSteps = 300;
    // Read after the constructor has built and warmed up the flames, so their setup is not
    // counted.
    const long long before = gAllocations.load();
    for (int i = 0; i < kSteps; ++i)
        flames.Step();
    // Divides as floating point, so rare allocations stay visible: 3 in 300 steps give 0.01 rather
    // than 0.
    return static_cast<double>(gAllocations.load() - before) / kSteps;
}

}  // namespace

int main(int argc, char** argv) {
    // Measured before any benchmark runs, but printed after the table so that the result is the
    // last line of output.
    const double allocations = AllocationsPerParticleStep();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("motion_particle_step_allocations=%.2f\n", allocations);
    return 0;
}
