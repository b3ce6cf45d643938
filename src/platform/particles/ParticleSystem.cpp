#include "ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <type_traits>

#include "../assets/FieldVisitor.h"
#include "../engine/Application.h"
#include "../engine/GameObject.h"
#include "../engine/Log.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "../physics/Collider.h"
#include "../physics/Physics.h"
#include "ParticleSystemManager.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kPrewarmStep = 1.0f / 30.0f;
// Reserved up front (no allocations per step), but never more than this for careless settings.
constexpr int kReserveCap = 4096;
// The broadphase buffer of the trigger test: colliders (solid ones included: the query cannot tell)
// overlapping the particles' box per step; a road of ground segments stays well below this.
constexpr std::size_t kMaxOverlaps = 256;
constexpr float kInsideSlack = 1e-4f;
// A huge step over a short looping cycle: later cycles of the same step are skipped.
constexpr int kMaxCyclesPerStep = 1000;
constexpr float kRateSlack = 1e-4f;
constexpr float kSurfaceOffset = 1e-3f;  // a bounced particle restarts just off the surface
// Runs of waiting steps kept before they run anyway, and the steps a system whose object moved
// at every step then runs at once before it waits again.
constexpr std::size_t kMaxDeferredRuns = 32;
constexpr int kEagerSteps = 64;

float Draw(RandomStream& random, float constant, const Vector2& range) {
    if (range.x == range.y)
        return constant;
    return random.Range(std::min(range.x, range.y), std::max(range.x, range.y));
}

}  // namespace

struct ParticleSystem::StepFrame {
    bool local = true;
    // Only a step that collides or tests triggers reads where its particles are in the world;
    // without either a system in its own space needs just toSim (for gravity), and on a bone
    // that is the one matrix its step works out.
    Matrix4 toWorld{1.0f};
    Matrix4 toSim{1.0f};
    Vector3 gravitySim{0, 0, 0};
    Vector3 ToWorldPoint(const Vector3& p) const {
        return local ? Vector3(toWorld * Vector4(p, 1)) : p;
    }
    Vector3 ToWorldDir(const Vector3& d) const {
        return local ? Vector3(toWorld * Vector4(d, 0)) : d;
    }
    Vector3 ToSimPoint(const Vector3& p) const {
        return local ? Vector3(toSim * Vector4(p, 1)) : p;
    }
    Vector3 ToSimDir(const Vector3& d) const { return local ? Vector3(toSim * Vector4(d, 0)) : d; }
};

void ParticleSystem::Fields(FieldVisitor& v) {
    CatchUp();
    v.Field("main", main);
    v.Field("emission", emission);
    v.Field("shape", shape);
    v.Field("colorOverLifetime", colorOverLifetime);
    v.Field("sizeOverLifetime", sizeOverLifetime);
    v.Field("collision", collision);
    v.Field("trigger", trigger);
}

// --- Lifecycle ----------------------------------------------------------------------------

void ParticleSystem::Awake() {
    Reserve();
}

void ParticleSystem::Reserve() {
    // What the settings can keep alive at once (rate x longest life, plus every burst of a
    // cycle), within maxParticles: hundreds of small flames must not each hold the maximum.
    const float life =
        std::max({main.startLifetime, main.startLifetimeRange.x, main.startLifetimeRange.y, 0.0f});
    double estimate = std::ceil(std::max(0.0f, emission.rateOverTime) * life) + 1;
    for (const ParticleBurst& b : emission.bursts)
        estimate += static_cast<double>(std::max(0, b.count)) * std::max(1, b.cycles);
    const double cap = std::clamp(main.maxParticles, 0, kReserveCap);
    particles_.reserve(static_cast<std::size_t>(std::min(estimate, cap)));
    motion_.Reserve(particles_.capacity());
}

void ParticleSystem::OnEnable() {
    CatchUp();
    gameObject().scene().System<ParticleSystemManager>().Add(*this);
    if (main.playOnAwake)
        PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (auto* manager = gameObject().scene().FindSystem<ParticleSystemManager>())
        manager->Remove(*this);
    // Steps still waiting run first when someone looks again (its random stream goes on from
    // where they leave it); a system that is destroyed meanwhile never runs them.
    if (!deferred_.empty()) {
        disableOwed_ = true;
        return;
    }
    ApplyDisable();
}

void ParticleSystem::ApplyDisable() {
    // An inactive system shows nothing and starts afresh when enabled again.
    ClearParticles();
    playing_ = paused_ = emitting_ = false;
    stopHandled_ = true;
}

void ParticleSystem::OnDestroy() {
    deferred_.clear();
    disableOwed_ = false;
}

// --- Control ------------------------------------------------------------------------------

std::vector<ParticleSystem*> ParticleSystem::SelfAndChildren(bool withChildren) {
    if (!withChildren)
        return {this};
    std::vector<ParticleSystem*> all = gameObject().GetComponentsInChildren<ParticleSystem>(true);
    return all;
}

void ParticleSystem::Seed() {
    if (seeded_)
        return;
    const std::uint64_t seed = main.randomSeed != 0 ? static_cast<std::uint64_t>(main.randomSeed)
                                                    : Application::Current().random().NextU64();
    random_ = RandomStream(seed);
    seeded_ = true;
}

void ParticleSystem::Restart() {
    cycleTime_ = 0;
    delayLeft_ = std::max(0.0f, main.startDelay);
    rateCarry_ = 0;
    burstCyclesDone_.assign(emission.bursts.size(), 0);
    emitting_ = true;
    playing_ = true;
    paused_ = false;
    stopHandled_ = false;
}

void ParticleSystem::PlaySelf() {
    CatchUp();
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && emitting_)
        return;
    Seed();
    Reserve();
    Restart();
    if (main.looping && main.prewarm && main.duration > 0) {
        callbacksOn_ = false;
        const float startDelay = delayLeft_;
        delayLeft_ = 0;
        for (float t = 0; t < main.duration; t += kPrewarmStep)
            StepOnce(kPrewarmStep, false);
        delayLeft_ = startDelay;
        callbacksOn_ = true;
    }
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        if (ps->isActiveAndEnabled())
            ps->PlaySelf();
    }
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    CatchUp();
    emitting_ = false;
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
        ClearParticles();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren))
        ps->StopSelf(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->CatchUp();
        if (ps->playing_)
            ps->paused_ = true;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : SelfAndChildren(withChildren)) {
        ps->CatchUp();
        ps->ClearParticles();
    }
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || !isActiveAndEnabled())
        return;
    CatchUp();
    Seed();
    if (!playing_) {
        // Particles made by hand live out without the system playing (no stop action).
        playing_ = true;
        emitting_ = false;
        stopHandled_ = true;
    }
    StepFrame frame;
    frame.local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    frame.toWorld = transform().localToWorldMatrix();
    frame.toSim = transform().worldToLocalMatrix();
    for (int i = 0; i < count; ++i)
        EmitOne(0, frame);
}

// --- Space --------------------------------------------------------------------------------

Matrix4 ParticleSystem::simulationToWorld() const {
    return main.simulationSpace == ParticleSystemSimulationSpace::Local
               ? transform().localToWorldMatrix()
               : Matrix4(1.0f);
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World)
        return particle.position;
    return Vector3(transform().localToWorldMatrix() * Vector4(particle.position, 1));
}

// --- Simulation ---------------------------------------------------------------------------

void ParticleSystem::Simulate(float dt) {
    // The usual step of a waiting system: one more of the same, nothing changed.
    if (eagerSteps_ == 0 && !deferred_.empty()) {
        DeferredSteps& last = deferred_.back();
        if (last.dt == dt && Defers() && SettingsUnchanged() &&
            last.stamp == transform().worldMatrixStamp()) {
            ++last.count;
            return;
        }
    }
    if (eagerSteps_ > 0)
        --eagerSteps_;
    if (eagerSteps_ > 0 || !Defers()) {
        CatchUp();
        SimulateNow(dt, nullptr);
        return;
    }
    if (!deferred_.empty() && !SettingsUnchanged())
        RunDeferred();  // with the settings they were taken with
    const std::uint64_t stamp = transform().worldMatrixStamp();
    if (!deferred_.empty()) {
        DeferredSteps& last = deferred_.back();
        if (last.dt == dt && last.stamp == stamp) {
            ++last.count;
            return;
        }
        if (last.count == 1 || deferred_.size() >= kMaxDeferredRuns) {
            // Its object moves at every step: waiting saves nothing for a while.
            if (last.count == 1)
                eagerSteps_ = kEagerSteps;
            CatchUp();
            SimulateNow(dt, nullptr);
            return;
        }
    }
    if (deferred_.empty())
        TakeDeferredSettings();
    deferred_.push_back(DeferredSteps{dt, stamp, transform().worldToLocalMatrix(), 1});
}

bool ParticleSystem::Defers() const {
    return main.simulationSpace == ParticleSystemSimulationSpace::Local && !collision.enabled &&
           !trigger.enabled && main.stopAction == ParticleSystemStopAction::None && callbacksOn_ &&
           !replaying_;
}

ParticleSystem::Settings ParticleSystem::CurrentSettings() const {
    return Settings{main, emission, shape, colorOverLifetime, sizeOverLifetime};
}

std::span<const std::byte> ParticleSystem::SettingsBytes() const {
    // A view of this object's own representation, padding included.
    const auto* begin = reinterpret_cast<const std::byte*>(&main);
    const auto* end =
        reinterpret_cast<const std::byte*>(&sizeOverLifetime) + sizeof(sizeOverLifetime);
    return {begin, static_cast<std::size_t>(end - begin)};
}

void ParticleSystem::TakeDeferredSettings() {
    deferredSettings_ = CurrentSettings();
    const std::span<const std::byte> bytes = SettingsBytes();
    deferredBytes_.assign(bytes.begin(), bytes.end());
}

bool ParticleSystem::SettingsUnchanged() {
    // Equal bytes are equal values (a NaN setting then counts as unchanged, which is exact too:
    // the waiting steps would run with the very same bits). They include the bursts' buffer
    // pointers, not the bursts, which may be edited in place: those are compared on their own.
    // Different bytes (padding, a reallocated burst list) decide nothing: the field compare does.
    static_assert(std::is_trivially_copyable_v<ParticleBurst>);
    const std::span<const std::byte> bytes = SettingsBytes();
    const std::vector<ParticleBurst>& bursts = deferredSettings_.emission.bursts;
    if (bytes.size() == deferredBytes_.size() &&
        std::memcmp(bytes.data(), deferredBytes_.data(), bytes.size()) == 0 &&
        (bursts.empty() || std::memcmp(emission.bursts.data(), bursts.data(),
                                       bursts.size() * sizeof(ParticleBurst)) == 0)) {
        return true;  // equal bytes: the same buffer, so as many bursts as the copy holds
    }
    return SameSettingValues();
}

bool ParticleSystem::SameSettingValues() {
    const Settings& s = deferredSettings_;
    if (!(main == s.main && emission == s.emission && shape == s.shape &&
          colorOverLifetime == s.colorOverLifetime && sizeOverLifetime == s.sizeOverLifetime)) {
        return false;
    }
    const std::span<const std::byte> bytes = SettingsBytes();
    deferredBytes_.assign(bytes.begin(), bytes.end());  // the same values: fast again from now on
    return true;
}

void ParticleSystem::ApplySettings(Settings settings) {
    main = std::move(settings.main);
    emission = std::move(settings.emission);
    shape = std::move(settings.shape);
    colorOverLifetime = std::move(settings.colorOverLifetime);
    sizeOverLifetime = std::move(settings.sizeOverLifetime);
}

void ParticleSystem::CatchUp() const {
    if (!deferred_.empty())
        const_cast<ParticleSystem*>(this)->RunDeferred();
}

void ParticleSystem::RunDeferred() {
    const std::vector<DeferredSteps> runs = std::move(deferred_);
    deferred_.clear();
    const bool changed = !SettingsUnchanged();
    Settings now;
    if (changed) {
        now = CurrentSettings();
        ApplySettings(deferredSettings_);
    }
    // They waited with collision and trigger off; either may have been switched on since.
    const bool collide = collision.enabled;
    const bool triggers = trigger.enabled;
    collision.enabled = false;
    trigger.enabled = false;
    replaying_ = true;
    for (const DeferredSteps& run : runs) {
        StepFrame frame;
        frame.local = true;
        frame.toSim = run.toSim;  // they run with collision and trigger off (see above)
        for (int i = 0; i < run.count; ++i)
            SimulateNow(run.dt, &frame);
    }
    replaying_ = false;
    collision.enabled = collide;
    trigger.enabled = triggers;
    if (changed)
        ApplySettings(std::move(now));
    if (disableOwed_) {
        disableOwed_ = false;
        ApplyDisable();
    }
}

void ParticleSystem::SimulateNow(float dt, const StepFrame* frame) {
    if (!playing_ || paused_ || dt <= 0) {
        if (playing_ && !paused_)
            CheckStopped();
        return;
    }
    StepOnce(dt, callbacksOn_, frame);
}

void ParticleSystem::StepOnce(float dt, bool callbacks, const StepFrame* given) {
    StepFrame frame;
    frame.local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    if (given != nullptr) {
        frame = *given;
    } else if (frame.local) {
        if (collision.enabled || trigger.enabled)
            frame.toWorld = transform().localToWorldMatrix();
        frame.toSim = transform().worldToLocalMatrix();
    }
    frame.gravitySim = frame.ToSimDir(Vector3(0, -kGravity * main.gravityModifier, 0));
    collisionEvents_.clear();

    // Collisions and triggers read where the particles are: their motion cannot wait.
    const bool motionWaits = !collision.enabled && !trigger.enabled;
    if (!motionWaits)
        CatchUpMotion();

    // Age first: a particle whose time is up is gone before it moves again.
    for (Particle& p : particles_)
        p.remainingLifetime -= dt;
    Retire();
    if (!motionWaits)
        AdvanceAll(dt, frame);
    else if (!motion_.Keep(particles_, dt, frame.gravitySim, colorOverLifetime, sizeOverLifetime))
        motion_.Apply(particles_);
    Emission(dt, frame);

    if (trigger.enabled)
        UpdateTriggers(frame);
    if (callbacks) {
        const Ref<ParticleSystem> self(this);
        DeliverCollisions();
        if (!self || (!replaying_ && !isActiveAndEnabled()))
            return;
        if (trigger.enabled)
            DeliverTrigger();
        if (!self || (!replaying_ && !isActiveAndEnabled()))
            return;
    }
    // Trigger Kill actions and particles killed by hits or written back dead.
    if (trigger.enabled) {
        const ParticleSystemOverlapAction actions[4] = {trigger.inside, trigger.outside,
                                                        trigger.enter, trigger.exit};
        for (int type = 0; type < 4; ++type) {
            if (actions[type] != ParticleSystemOverlapAction::Kill)
                continue;
            for (std::uint32_t index : triggerIndices_[type]) {
                if (index < particles_.size())
                    particles_[index].remainingLifetime = 0;
            }
        }
    }
    if (!motionWaits)
        Retire();  // without hits and triggers, nothing dies during a step
    for (auto& list : triggerIndices_)
        list.clear();
    if (callbacks)
        CheckStopped();
}

void ParticleSystem::Emission(float dt, const StepFrame& frame) {
    if (!emitting_)
        return;
    float emitDt = dt;
    if (delayLeft_ > 0) {
        if (emitDt <= delayLeft_) {
            delayLeft_ -= emitDt;
            return;
        }
        emitDt -= delayLeft_;
        delayLeft_ = 0;
    }
    const float duration = std::max(main.duration, 1e-3f);
    // Walk the cycle boundaries inside this step (a looping system wraps; a one-shot ends).
    float left = emitDt;
    for (int guard = 0; left > 0 && emitting_ && guard < kMaxCyclesPerStep; ++guard) {
        const float from = cycleTime_;
        // Decided once, so a leftover too small to move `from` still ends the loop.
        const bool wraps = from + left >= duration;
        const float to = wraps ? duration : from + left;
        const float span = to - from;
        const float after = wraps ? std::max(0.0f, left - span) : 0.0f;  // this step after `to`
        if (emission.enabled) {
            // Rate: the k-th particle of the span is born where the running count crosses k.
            const float rate = std::max(0.0f, emission.rateOverTime);
            if (rate > 0 && span > 0) {
                const float start = rateCarry_;
                rateCarry_ += rate * span;
                // The slack absorbs float drift: 10 per second over five 0.02 s steps is 1.
                const int n = static_cast<int>(std::floor(rateCarry_ + kRateSlack));
                rateCarry_ -= static_cast<float>(n);
                for (int k = 1; k <= n; ++k) {
                    const float bornAt = (static_cast<float>(k) - start) / rate;  // after `from`
                    EmitOne(after + std::max(0.0f, span - bornAt), frame);
                }
            }
            for (std::size_t b = 0; b < emission.bursts.size(); ++b) {
                const ParticleBurst& burst = emission.bursts[b];
                if (b >= burstCyclesDone_.size())
                    burstCyclesDone_.resize(emission.bursts.size(), 0);
                int& done = burstCyclesDone_[b];
                const float interval = std::max(burst.interval, 1e-3f);
                while (burst.cycles <= 0 || done < burst.cycles) {
                    const float at = burst.time + interval * static_cast<float>(done);
                    if (at >= duration || at >= to)
                        break;
                    ++done;
                    for (int i = 0; i < burst.count; ++i)
                        EmitOne(after + std::max(0.0f, to - at), frame);
                }
            }
        }
        cycleTime_ = to;
        left = after;
        if (wraps) {
            if (main.looping) {
                cycleTime_ = 0;
                std::fill(burstCyclesDone_.begin(), burstCyclesDone_.end(), 0);
            } else {
                emitting_ = false;
            }
        }
    }
}

void ParticleSystem::EmitOne(float age, const StepFrame& frame) {
    if (static_cast<int>(particles_.size()) >= main.maxParticles)
        return;
    Particle p;
    p.startLifetime = std::max(1e-3f, Draw(random_, main.startLifetime, main.startLifetimeRange));
    p.remainingLifetime = p.startLifetime;
    const float speed = Draw(random_, main.startSpeed, main.startSpeedRange);
    p.startSize = std::max(0.0f, Draw(random_, main.startSize, main.startSizeRange));
    p.size = p.startSize;
    p.startColor = main.startColor;
    p.color = main.startColor;
    p.randomSeed = static_cast<std::uint32_t>(random_.NextU64());

    // Shape, in the system's own space: cone and box along +z, spheres outwards.
    Vector3 position(0);
    Vector3 direction(0, 0, 1);
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Cone: {
                const float r = shape.radius * std::sqrt(random_.value());  // uniform over the disc
                const float phi = random_.Range(0.0f, 2 * std::numbers::pi_v<float>);
                const Vector2 radial(std::cos(phi), std::sin(phi));
                position = Vector3(radial * r, 0);
                // Points further out lean further out, up to the cone's angle at the rim.
                const float rim = shape.radius > 0 ? r / shape.radius : random_.value();
                const float tilt = glm::radians(std::clamp(shape.angle, 0.0f, 89.9f)) * rim;
                direction = Vector3(radial * std::sin(tilt), std::cos(tilt));
                break;
            }
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                Vector3 d;
                do {
                    d = Vector3(random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f),
                                random_.Range(-1.0f, 1.0f));
                } while (glm::dot(d, d) > 1 || glm::dot(d, d) < 1e-6f);
                d = glm::normalize(d);
                if (shape.shapeType == ParticleSystemShapeType::Hemisphere)
                    d.z = std::abs(d.z);
                direction = d;
                position = d * shape.radius * std::cbrt(random_.value());  // uniform in the ball
                break;
            }
            case ParticleSystemShapeType::Box:
                position = Vector3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f),
                                   random_.Range(-0.5f, 0.5f)) *
                           shape.boxSize;
                break;
        }
    }
    if (frame.local) {
        p.position = position;
        p.velocity = direction * speed;
    } else {
        const Transform& t = transform();
        p.position = t.TransformPoint(position);
        p.velocity = t.TransformDirection(direction) * speed;
    }
    if (age > 0)
        Advance(p, age, frame);
    particles_.push_back(p);
    motion_.Born();
}

void ParticleSystem::Advance(Particle& p, float dt, const StepFrame& frame) {
    const Vector3 from = p.position;
    ParticleMotionLog::Move(p, dt, frame.gravitySim);
    if (collision.enabled)
        Collide(p, frame.ToWorldPoint(from), frame.ToWorldPoint(p.position), frame);
    ParticleMotionLog::Tint(p, colorOverLifetime, sizeOverLifetime);
}

void ParticleSystem::AdvanceAll(float dt, const StepFrame& frame) {
    if (!collision.enabled || particles_.empty()) {
        for (Particle& p : particles_)
            Advance(p, dt, frame);
        return;
    }
    // Each particle's path of this step, in world space; then one query for the colliders near
    // any of them, and a line cast only for paths that come near one (see PathsNear).
    paths_.resize(particles_.size());
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        paths_[i].start = frame.ToWorldPoint(p.position);
        ParticleMotionLog::Move(p, dt, frame.gravitySim);
        paths_[i].end = frame.ToWorldPoint(p.position);
    }
    const bool near = FindCollidersNearPaths();
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        if (!near || (!colliderBounds_.empty() && PathNearCollider(paths_[i])))
            Collide(p, paths_[i].start, paths_[i].end, frame);
        ParticleMotionLog::Tint(p, colorOverLifetime, sizeOverLifetime);
    }
}

// A line cast hits a collider only where the line meets its shape, and the shape lies in its
// bounds; the query for colliders overlapping the box of every path finds each collider any
// path can meet. Both boxes are widened well beyond any rounding of the shape tests (ten times
// the slack the line cast itself allows), so a path skipped here is one the cast would miss.
namespace {
Vector3 PathSlack(const Vector3& lo, const Vector3& hi) {
    return Vector3(1e-2f) + glm::max(glm::abs(lo), glm::abs(hi)) * 1e-4f;
}
}  // namespace

bool ParticleSystem::FindCollidersNearPaths() {
    Vector3 lo = glm::min(paths_.front().start, paths_.front().end);
    Vector3 hi = glm::max(paths_.front().start, paths_.front().end);
    for (const Path& path : paths_) {
        lo = glm::min(lo, glm::min(path.start, path.end));
        hi = glm::max(hi, glm::max(path.start, path.end));
    }
    const Vector3 slack = PathSlack(lo, hi);
    overlaps_.resize(kMaxOverlaps);
    const int n = Physics::OverlapBox((lo + hi) * 0.5f, (hi - lo) * 0.5f + slack * 2.0f, overlaps_,
                                      collision.collidesWith, QueryTriggerInteraction::Ignore);
    if (static_cast<std::size_t>(n) >= kMaxOverlaps)
        return false;  // perhaps more than it could hold: cast every path
    colliderBounds_.clear();
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const Collider* c = overlaps_[i].get();
        if (c == nullptr)
            continue;
        // A body is cast against where the simulation put it, which its bounds need not
        // follow until it is synced again: cast every path.
        if (c->attachedRigidbody() != nullptr)
            return false;
        colliderBounds_.push_back(c->bounds());
    }
    return true;
}

bool ParticleSystem::PathNearCollider(const Path& path) const {
    const Vector3 lo = glm::min(path.start, path.end);
    const Vector3 hi = glm::max(path.start, path.end);
    const Vector3 slack = PathSlack(lo, hi);
    for (const Bounds& b : colliderBounds_) {
        if (!glm::any(glm::lessThan(hi + slack, b.min)) &&
            !glm::any(glm::greaterThan(lo - slack, b.max))) {
            return true;
        }
    }
    return false;
}

void ParticleSystem::CatchUpMotion() const {
    if (!motion_.empty()) {
        auto* self = const_cast<ParticleSystem*>(this);
        self->motion_.Apply(self->particles_);
    }
}

void ParticleSystem::ClearParticles() {
    particles_.clear();
    motion_.Clear();
}

void ParticleSystem::Collide(Particle& p, const Vector3& start, const Vector3& end,
                             const StepFrame& frame) {
    if (start == end)
        return;
    RaycastHit hit;
    if (!Physics::Linecast(start, end, hit, collision.collidesWith,
                           QueryTriggerInteraction::Ignore))
        return;
    if (collision.sendCollisionMessages && hit.gameObject)
        collisionEvents_.push_back(CollisionEvent{hit.gameObject});
    const Vector3 n =
        glm::dot(hit.normal, hit.normal) > 0 ? hit.normal : glm::normalize(start - end);
    const Vector3 v = frame.ToWorldDir(p.velocity);
    const Vector3 vn = glm::dot(v, n) * n;
    const Vector3 bounced = (v - vn - vn * std::max(0.0f, collision.bounce)) *
                            (1 - std::clamp(collision.dampen, 0.0f, 1.0f));
    p.velocity = frame.ToSimDir(bounced);
    p.position = frame.ToSimPoint(hit.point + n * kSurfaceOffset);
    p.remainingLifetime -= p.startLifetime * std::max(0.0f, collision.lifetimeLoss);
}

// --- Triggers -----------------------------------------------------------------------------

void ParticleSystem::UpdateTriggers(const StepFrame& frame) {
    for (auto& list : triggerIndices_)
        list.clear();
    triggerCandidates_.clear();
    if (!trigger.colliders.empty()) {
        for (const Ref<Collider>& c : trigger.colliders) {
            if (c && c->isActiveAndEnabled())
                triggerCandidates_.push_back(c);
        }
    } else if (!particles_.empty()) {
        // One broadphase query per step over the box around every particle.
        Vector3 lo = frame.ToWorldPoint(particles_.front().position);
        Vector3 hi = lo;
        for (const Particle& p : particles_) {
            const Vector3 w = frame.ToWorldPoint(p.position);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        overlaps_.resize(kMaxOverlaps);
        const int n =
            Physics::OverlapBox((lo + hi) * 0.5f, (hi - lo) * 0.5f + Vector3(kInsideSlack),
                                overlaps_, trigger.layers, QueryTriggerInteraction::Collide);
        if (static_cast<std::size_t>(n) >= kMaxOverlaps && !overlapsWarned_) {
            overlapsWarned_ = true;
            Log::Warning(
                "ParticleSystem on \"" + gameObject().name() + "\": more than " +
                std::to_string(kMaxOverlaps) +
                " colliders around its particles; narrow trigger.layers so no trigger is missed");
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            const Ref<Collider>& found = overlaps_[i];
            if (found && found->isTrigger())
                triggerCandidates_.push_back(found);
        }
    }
    // Nothing moves colliders while the particles are tested: each volume's box is read once.
    triggerBounds_.clear();
    for (const Ref<Collider>& ref : triggerCandidates_) {
        const Collider* c = ref.get();
        triggerBounds_.push_back(c != nullptr ? c->bounds() : Bounds{});
    }
    const bool wantInside = trigger.inside != ParticleSystemOverlapAction::Ignore;
    const bool wantOutside = trigger.outside != ParticleSystemOverlapAction::Ignore;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        bool inside = false;
        if (!triggerCandidates_.empty()) {
            const Vector3 w = frame.ToWorldPoint(p.position);
            for (std::size_t k = 0; k < triggerCandidates_.size(); ++k) {
                const Collider* c = triggerCandidates_[k].get();
                if (c == nullptr)
                    continue;
                const Bounds& b = triggerBounds_[k];
                if (glm::any(glm::lessThan(w, b.min - kInsideSlack)) ||
                    glm::any(glm::greaterThan(w, b.max + kInsideSlack))) {
                    continue;
                }
                const Vector3 closest = c->ClosestPoint(w);
                if (glm::dot(closest - w, closest - w) <= kInsideSlack * kInsideSlack) {
                    inside = true;
                    break;
                }
            }
        }
        const bool was = p.insideTrigger != 0;
        p.insideTrigger = inside ? 1u : 0u;
        const auto index = static_cast<std::uint32_t>(i);
        if (inside && !was)
            triggerIndices_[static_cast<int>(ParticleTriggerEventType::Enter)].push_back(index);
        if (!inside && was)
            triggerIndices_[static_cast<int>(ParticleTriggerEventType::Exit)].push_back(index);
        if (inside && wantInside)
            triggerIndices_[static_cast<int>(ParticleTriggerEventType::Inside)].push_back(index);
        if (!inside && wantOutside)
            triggerIndices_[static_cast<int>(ParticleTriggerEventType::Outside)].push_back(index);
    }
}

int ParticleSystem::GetTriggerParticles(ParticleTriggerEventType type,
                                        std::vector<Particle>& out) const {
    CatchUp();
    CatchUpMotion();
    out.clear();
    for (std::uint32_t index : triggerIndices_[static_cast<int>(type)]) {
        if (index < particles_.size())
            out.push_back(particles_[index]);
    }
    return static_cast<int>(out.size());
}

void ParticleSystem::SetTriggerParticles(ParticleTriggerEventType type,
                                         std::span<const Particle> edited) {
    CatchUp();
    CatchUpMotion();
    const auto& indices = triggerIndices_[static_cast<int>(type)];
    const std::size_t n = std::min(indices.size(), edited.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (indices[i] < particles_.size())
            particles_[indices[i]] = edited[i];
    }
}

// --- Callbacks ----------------------------------------------------------------------------

void ParticleSystem::DeliverCollisions() {
    if (collisionEvents_.empty())
        return;
    const Ref<ParticleSystem> self(this);
    for (std::size_t e = 0; e < collisionEvents_.size(); ++e) {
        GameObject* other = collisionEvents_[e].other.get();
        // A hit object switched off by an earlier callback receives no further hits.
        if (other == nullptr || !other->activeInHierarchy())
            continue;
        receivers_.clear();
        for (const auto& c : gameObject().components())
            receivers_.emplace_back(c.get());
        for (std::size_t r = 0; r < receivers_.size(); ++r) {
            Component* c = receivers_[r].get();
            GameObject* target = collisionEvents_[e].other.get();
            if (c == nullptr || target == nullptr || !c->isActiveAndEnabled())
                continue;
            c->OnParticleCollision(*target);
            if (!self || !isActiveAndEnabled())
                return;
        }
    }
    collisionEvents_.clear();
}

void ParticleSystem::DeliverTrigger() {
    const ParticleSystemOverlapAction actions[4] = {trigger.inside, trigger.outside, trigger.enter,
                                                    trigger.exit};
    bool any = false;
    for (int type = 0; type < 4; ++type) {
        any = any || (actions[type] == ParticleSystemOverlapAction::Callback &&
                      !triggerIndices_[type].empty());
    }
    if (!any)
        return;
    const Ref<ParticleSystem> self(this);
    receivers_.clear();
    for (const auto& c : gameObject().components())
        receivers_.emplace_back(c.get());
    for (std::size_t r = 0; r < receivers_.size(); ++r) {
        Component* c = receivers_[r].get();
        if (c == nullptr || !c->isActiveAndEnabled())
            continue;
        c->OnParticleTrigger();
        if (!self || !isActiveAndEnabled())
            return;
    }
}

void ParticleSystem::Retire() {
    // In place, in order, with each particle's owed motion; most steps retire none.
    const auto dead = [](const Particle& p) { return p.remainingLifetime <= 0; };
    const auto first = std::find_if(particles_.begin(), particles_.end(), dead);
    if (first == particles_.end())
        return;
    std::size_t kept = static_cast<std::size_t>(first - particles_.begin());
    for (std::size_t i = kept + 1; i < particles_.size(); ++i) {
        if (dead(particles_[i]))
            continue;
        particles_[kept] = particles_[i];
        motion_.Shift(i, kept);
        ++kept;
    }
    particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(kept), particles_.end());
    motion_.Truncate(kept);
}

void ParticleSystem::CheckStopped() {
    if (!playing_ || emitting_ || !particles_.empty())
        return;
    playing_ = false;
    if (stopHandled_)
        return;
    stopHandled_ = true;
    switch (main.stopAction) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            gameObject().SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            gameObject().scene().Destroy(gameObject());
            break;
        case ParticleSystemStopAction::Callback: {
            const Ref<ParticleSystem> self(this);
            receivers_.clear();
            for (const auto& c : gameObject().components())
                receivers_.emplace_back(c.get());
            for (std::size_t r = 0; r < receivers_.size(); ++r) {
                Component* c = receivers_[r].get();
                if (c == nullptr || !c->isActiveAndEnabled())
                    continue;
                c->OnParticleSystemStopped();
                if (!self)
                    return;
            }
            break;
        }
    }
}

}  // namespace engine
