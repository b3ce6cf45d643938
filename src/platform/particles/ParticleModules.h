#pragma once
// The settings of a ParticleSystem, one record per module as templates write them:
//   { "type": "ParticleSystem", "main": { "duration": 1, ... }, "emission": { ... }, ... }
// Defaults are the member initialisers; enumerations are written as their numbers.
#include <cstdint>
#include <vector>

#include "../engine/Math.h"
#include "../engine/Ref.h"

namespace engine {

class Collider;
class FieldVisitor;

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
    bool operator==(const ParticleBurst&) const = default;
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
    bool operator==(const ParticleMainModule&) const = default;
};

struct ParticleEmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    void Fields(FieldVisitor& visitor);
    bool operator==(const ParticleEmissionModule&) const = default;
};

/// Emits from the system's origin; cone and box emit along local +z, spheres outwards.
struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25;  // cone half-angle, degrees
    float radius = 1;  // cone base / sphere radius, units
    Vector3 boxSize{1, 1, 1};
    void Fields(FieldVisitor& visitor);
    bool operator==(const ParticleShapeModule&) const = default;
};

struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    Color startColor{1, 1, 1, 1};  // multiplies the particle's start colour at birth ...
    Color endColor{1, 1, 1, 0};    // ... blending to this at death
    void Fields(FieldVisitor& visitor);
    bool operator==(const ParticleColorOverLifetimeModule&) const = default;
};

struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    float startMultiplier = 1;  // of the start size, at birth
    float endMultiplier = 0;    // at death
    void Fields(FieldVisitor& visitor);
    bool operator==(const ParticleSizeOverLifetimeModule&) const = default;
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

}  // namespace engine
