#pragma once
// ParticleSystem: emits, simulates and retires particles; collides them with solid colliders and
// reports trigger volumes they enter and leave. Stepped by ParticleSystemManager in
// FramePhase::Particles (after LateUpdate), headless runs included; each system draws from its
// own random stream, seeded from engine::Random when it first plays, so runs repeat.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "../engine/Random.h"
#include "../engine/Ref.h"
#include "Particle.h"

namespace engine {

class Collider;

enum class ParticleSystemSimulationSpace { Local, World };
/// What happens once the system has stopped and its last particle is gone.
enum class ParticleSystemStopAction { None, Disable, Destroy, Callback };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleSystemShapeType { Cone, Sphere, Hemisphere, Box };
/// What the trigger module does with a particle in one of the four trigger states.
enum class ParticleSystemOverlapAction { Ignore, Kill, Callback };

struct ParticleBurst {
    float time = 0;          // seconds into each duration cycle
    int count = 30;          // particles per burst
    int cycles = 1;          // bursts per duration cycle (0: every interval, endlessly)
    float interval = 0.01f;  // seconds between the cycles of this burst
    void Fields(FieldVisitor& visitor);
};

struct ParticleMainModule {
    float duration = 5;  // seconds per cycle
    bool looping = true;
    bool prewarm = false;  // a looping system starts as if it had run one cycle
    float startDelay = 0;  // seconds before emission starts
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    /// When x != y, a start value is drawn uniformly from [x, y] instead of the constant.
    Vector2 startLifetimeRange{0, 0};
    Vector2 startSpeedRange{0, 0};
    Vector2 startSizeRange{0, 0};
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0;  // multiple of (0, -9.81, 0)
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool playOnAwake = true;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    int randomSeed = 0;  // 0: drawn from engine::Random when the system first plays
    void Fields(FieldVisitor& visitor);
};

struct ParticleEmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    void Fields(FieldVisitor& visitor);
};

/// Emits from the system's origin; cone and box emit along local +z, spheres outwards.
struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25;  // cone half-angle, degrees
    float radius = 1;  // cone base / sphere radius, units
    Vector3 boxSize{1, 1, 1};
    void Fields(FieldVisitor& visitor);
};

struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    Color startColor{1, 1, 1, 1};  // multiplies the particle's start colour at birth ...
    Color endColor{1, 1, 1, 0};    // ... blending to this at death
    void Fields(FieldVisitor& visitor);
};

struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    float startMultiplier = 1;  // of the start size, at birth
    float endMultiplier = 0;    // at death
    void Fields(FieldVisitor& visitor);
};

/// World collision: each particle's step is a line cast against solid colliders (triggers are
/// passed through).
struct ParticleCollisionModule {
    bool enabled = false;
    std::uint32_t collidesWith = 0xFFFFFFFFu;  // layer mask
    float bounce = 1;                          // fraction of the normal speed kept, reflected
    float dampen = 0;                          // fraction of the speed lost per hit
    float lifetimeLoss = 0;              // fraction of the start lifetime lost per hit (1: dies)
    float radiusScale = 0.5f;            // collision radius as a fraction of the particle size
    bool sendCollisionMessages = false;  // OnParticleCollision(other) once per particle hit
    void Fields(FieldVisitor& visitor);
};

/// Trigger volumes: which particles entered, left, are inside or outside trigger colliders. A
/// Callback list that is not empty after a step calls OnParticleTrigger on the object's
/// components; Kill removes those particles after the step.
struct ParticleTriggerModule {
    bool enabled = false;
    /// The trigger colliders to test; empty: every trigger collider on a layer in `layers`.
    std::vector<Ref<Collider>> colliders;
    std::uint32_t layers = 0xFFFFFFFFu;
    ParticleSystemOverlapAction inside = ParticleSystemOverlapAction::Ignore;
    ParticleSystemOverlapAction outside = ParticleSystemOverlapAction::Ignore;
    ParticleSystemOverlapAction enter = ParticleSystemOverlapAction::Callback;
    ParticleSystemOverlapAction exit = ParticleSystemOverlapAction::Callback;
    void Fields(FieldVisitor& visitor);
};

class ParticleSystem final : public ComponentOf<ParticleSystem> {
public:
    static constexpr std::string_view kTypeName = "ParticleSystem";
    void Fields(FieldVisitor& visitor) override;

    // Settings; change them at any time (maxParticles applies to later emission).
    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleColorOverLifetimeModule colorOverLifetime;
    ParticleSizeOverLifetimeModule sizeOverLifetime;
    ParticleCollisionModule collision;
    ParticleTriggerModule trigger;

    void setLooping(bool looping) { main.looping = looping; }
    void setStopAction(ParticleSystemStopAction action) { main.stopAction = action; }

    /// Starts (or restarts after a stop) emission from the beginning of a cycle; does nothing
    /// while already playing. withChildren: the systems below this object too.
    void Play(bool withChildren = true);
    /// Stops emitting; particles live out their lifetime (or vanish with StopEmittingAndClear).
    /// The stop action runs once the last particle is gone.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Freezes the simulation until Play.
    void Pause(bool withChildren = true);
    /// Removes every particle at once.
    void Clear(bool withChildren = true);
    /// Spawns `count` particles now (outside the emission module).
    void Emit(int count);

    /// From Play until emission has ended and the last particle is gone.
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    /// Playing and still emitting (not stopped, duration of a one-shot not over).
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// Seconds into the current cycle.
    float time() const { return cycleTime_; }
    std::span<const Particle> particles() const { return particles_; }
    /// Maps simulation space to world space (identity for world simulation).
    Matrix4 simulationToWorld() const;
    /// A particle's position in world space.
    Vector3 WorldPosition(const Particle& particle) const;

    /// Inside OnParticleTrigger: copies the particles of one trigger state of this step into
    /// `out` (replacing its contents) and returns how many.
    int GetTriggerParticles(ParticleTriggerEventType type, std::vector<Particle>& out) const;
    /// Writes edited particles of one trigger state back (same order and count as Get gave;
    /// extra entries are ignored). A particle with remainingLifetime <= 0 dies.
    void SetTriggerParticles(ParticleTriggerEventType type, std::span<const Particle> particles);

    /// One simulation step of dt scaled seconds with its callbacks. Called by the manager.
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void Restart();
    struct StepFrame;  // the transforms of one step
    void Seed();
    void StepOnce(float dt, bool callbacks);
    void Emission(float dt, const StepFrame& frame);
    void EmitOne(float age, const StepFrame& frame);
    void Advance(Particle& particle, float dt, const StepFrame& frame);
    void Collide(Particle& particle, const Vector3& fromSim, const StepFrame& frame);
    void UpdateTriggers(const StepFrame& frame);
    void DeliverCollisions();
    void DeliverTrigger();
    void Retire();
    void CheckStopped();
    std::vector<ParticleSystem*> SelfAndChildren(bool withChildren);

    std::vector<Particle> particles_;
    RandomStream random_{1};
    bool seeded_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    bool stopHandled_ = true;  // the stop action of the current stop already ran
    float cycleTime_ = 0;      // seconds into the current cycle (after the start delay)
    float delayLeft_ = 0;
    float rateCarry_ = 0;  // fractional particle owed by rate emission
    std::vector<int> burstCyclesDone_;

    // Per-step event data, kept between steps to avoid allocations.
    struct CollisionEvent {
        Ref<GameObject> other;
    };
    std::vector<CollisionEvent> collisionEvents_;
    std::vector<std::uint32_t> triggerIndices_[4];
    std::vector<Ref<Collider>> triggerCandidates_;
    std::vector<Ref<Component>> receivers_;
    bool callbacksOn_ = true;  // off while prewarming
};

}  // namespace engine
