#pragma once
// ParticleSystem: emits, simulates and retires particles; collides them with solid colliders and
// reports trigger volumes they enter and leave. Stepped by ParticleSystemManager in
// FramePhase::Particles (after LateUpdate), headless runs included; each system draws from its
// own random stream, seeded from engine::Random when it first plays, so runs repeat.
// Its sources, one part each: ParticleSystem.cpp (settings, lifecycle, control), ...Wait.cpp
// (steps kept until someone looks), ...Step.cpp (one step: ageing, motion, retiring, stopping),
// ...Emission.cpp, ...Collision.cpp (world collision) and ...Triggers.cpp (trigger volumes).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "../engine/Random.h"
#include "../engine/Ref.h"
#include "../engine/Transform.h"
#include "../physics/Collider.h"
#include "Particle.h"
#include "ParticleModules.h"
#include "ParticleMotionLog.h"
#include "ParticleStopWatch.h"

namespace engine {

class ParticleSystem final : public ComponentOf<ParticleSystem> {
public:
    static constexpr std::string_view kTypeName = "ParticleSystem";
    void Fields(FieldVisitor& visitor) override;

    // Settings, one record per module: read through main() and its like, changed at any time
    // through editMain() and its like (maxParticles applies to later emission). An edit first
    // runs the steps still waiting (see Simulate) with the settings they were kept with, so a
    // waiting system needs no check of its settings at each step; take the reference again for
    // every edit instead of keeping it across steps.
    const ParticleMainModule& main() const { return main_; }
    const ParticleEmissionModule& emission() const { return emission_; }
    const ParticleShapeModule& shape() const { return shape_; }
    const ParticleColorOverLifetimeModule& colorOverLifetime() const { return colorOverLifetime_; }
    const ParticleSizeOverLifetimeModule& sizeOverLifetime() const { return sizeOverLifetime_; }
    const ParticleCollisionModule& collision() const { return collision_; }
    const ParticleTriggerModule& trigger() const { return trigger_; }
    ParticleMainModule& editMain() { return Edited(main_); }
    ParticleEmissionModule& editEmission() { return Edited(emission_); }
    ParticleShapeModule& editShape() { return Edited(shape_); }
    ParticleColorOverLifetimeModule& editColorOverLifetime() { return Edited(colorOverLifetime_); }
    ParticleSizeOverLifetimeModule& editSizeOverLifetime() { return Edited(sizeOverLifetime_); }
    ParticleCollisionModule& editCollision() { return Edited(collision_); }
    ParticleTriggerModule& editTrigger() { return Edited(trigger_); }

    void setLooping(bool looping) { editMain().looping = looping; }
    void setStopAction(ParticleSystemStopAction action) { editMain().stopAction = action; }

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
    /// Spawns `count` particles now (outside the emission module); they are simulated even
    /// when the system is not playing (no stop action follows them).
    void Emit(int count);

    /// From Play until emission has ended and the last particle is gone.
    bool isPlaying() const {
        CatchUp();
        return playing_;
    }
    bool isPaused() const {
        CatchUp();
        return paused_;
    }
    bool isStopped() const {
        CatchUp();
        return !playing_ && !paused_;
    }
    /// Playing and still emitting (not stopped, duration of a one-shot not over).
    bool isEmitting() const {
        CatchUp();
        return playing_ && emitting_;
    }
    int particleCount() const {
        CatchUp();
        return static_cast<int>(particles_.size());
    }
    /// Seconds into the current cycle.
    float time() const {
        CatchUp();
        return cycleTime_;
    }
    std::span<const Particle> particles() const {
        CatchUp();
        CatchUpMotion();
        return particles_;
    }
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
    /// A system whose steps touch nothing outside itself (no collision, no trigger, no stop
    /// action), in its own space or the world's, still or moving, keeps its steps, with what
    /// each reads of its transform, until its state is next read, its settings edited or it
    /// is switched off and on, and then runs them in order: what anyone sees is what stepping
    /// at once gives, and steps nobody looks at before the system goes away never run. Equal
    /// steps in one placement are counted in one run; at most kMaxWaitingRuns runs wait (then
    /// they run), so the record of a system that moves at every step stays small.
    /// A system with a stop action waits likewise once nothing more can be born in its play (a
    /// one-shot after its bursts, or one whose emission is over): a watch of its cycle clock
    /// and longest lifetime (see ParticleStopWatch) tells the step that ends the play, which
    /// then leaves what the steps would have left (no particle, the cycle at its end) and runs
    /// the stop action, at that very step and place in the frame.
    /// Without collision and trigger, the particles' motion itself waits likewise (lifetimes,
    /// emission and stop actions do not): a particle that dies unseen is never moved. With
    /// either, they move at every step, but their colour and size wait until read.
    void Simulate(float dt);
    /// The usual step of a waiting system, taken by the manager without a call: one more step
    /// of dt counted in place while the object stands where it stood (or while its steps read
    /// nothing of it); false when the step is Simulate's to take.
    bool KeepWaiting(float dt) {
        // After a move, a move again is likelier: Simulate reads the placement it needs anyway.
        if (waiting_.empty() || movedLastStep_)
            return false;
        WaitingSteps& last = waiting_.back();
        if (last.dt != dt || (last.placed && !PlacedAsAt(last.stamp)))
            return false;
        if (stopWatch_.on() && !stopWatch_.Pass(dt))
            return false;  // the step that ends the play
        ++last.count;
        return true;
    }
    /// Runs of waiting steps kept before they run anyway (one run per step while moving): as
    /// many as the motion log keeps steps, some 14 s of a moving emitter at 300 steps a second,
    /// so that an emitter on a moving racer that nobody looks at is mostly switched off or
    /// gone before its steps would run.
    static constexpr std::size_t kMaxWaitingRuns = 4096;
    /// Runs of steps waiting now (tests).
    std::size_t waitingRuns() const { return waiting_.size(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    template <class Module>
    Module& Edited(Module& module) {
        CatchUp();
        return module;
    }
    ParticleMainModule main_;
    ParticleEmissionModule emission_;
    ParticleShapeModule shape_;
    ParticleColorOverLifetimeModule colorOverLifetime_;
    ParticleSizeOverLifetimeModule sizeOverLifetime_;
    ParticleCollisionModule collision_;
    ParticleTriggerModule trigger_;

    void ApplyDisable();
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void Restart();
    struct StepFrame;  // the transforms of one step
    void Seed();
    void Reserve();
    void StepOnce(float dt, bool callbacks, StepFrame* given = nullptr);
    /// The eager step of Simulate, with the frame it waited with (nullptr: now's).
    void SimulateNow(float dt, StepFrame* frame);
    /// The frame's gravity in the simulation's space, or the world's to be turned later.
    void SetUpGravity(StepFrame& frame) const;
    /// Whether this system's steps may wait (see Simulate).
    bool Defers() const;
    /// Whether a step now would read its transform: a playing system in its own space (its
    /// gravity there), or in the world's while it may still emit (where particles are born).
    /// Only a play or an edit, which run the waiting steps first, turns it on.
    bool StepReadsPlacement() const;
    /// Runs the waiting steps (from readers too: the state they read is brought up to date).
    void CatchUp() const;
    void RunDeferred();
    /// Forgets the waiting steps (nobody can see what they would do).
    void DropWaiting() {
        waiting_.clear();
        movedLastStep_ = false;
        stopWatch_.Stop();
    }
    /// Starts the stop watch for a wait that begins now; false when steps may still give birth
    /// in this play (or a lifetime is not a number), so they cannot wait.
    bool StartStopWatch();
    /// The step that ends a watched play: what the waiting steps and it leave, and the stop.
    void EndWatchedPlay();
    /// Moves every particle through the steps whose motion waits (see Simulate), and tints
    /// the particles that owe their colour and size.
    void CatchUpMotion() const;
    /// Colours and sizes the particles that owe them (see owedTint_).
    void SettleTint();
    void ClearParticles();
    void Emission(float dt, StepFrame& frame);
    /// Whether the emission walk would emit nothing in the rest of the cycle up to `to`.
    bool NothingDueBefore(float to, float duration) const;
    /// Whether steps from now can give birth no more in this play: not emitting, or a one-shot
    /// past its start delay with nothing due in the rest of its cycle.
    bool EmissionOver() const;
    void EmitOne(float age, StepFrame& frame);
    void Advance(Particle& particle, float dt, const StepFrame& frame);
    /// Keeps the step's waiting motion in motion_; false when it should be applied now.
    bool KeepMotion(float dt, const StepFrame& frame);
    /// Advance for every particle, with one collider query for all their paths.
    void AdvanceAll(float dt, const StepFrame& frame);
    struct Path {
        Vector3 start{0, 0, 0};
        Vector3 end{0, 0, 0};
    };
    /// Fills colliderBounds_ with the solid colliders near the box lo..hi of every path of
    /// this step; false when every path must be cast.
    bool FindCollidersNearPaths(const Vector3& lo, const Vector3& hi);
    bool PathNearCollider(const Path& path) const;
    /// The line cast of one particle's step from `start` to `end` (world space), and its bounce.
    void Collide(Particle& particle, const Vector3& start, const Vector3& end,
                 const StepFrame& frame);
    void UpdateTriggers(const StepFrame& frame);
    void DeliverCollisions();
    /// Whether a trigger list whose action is Callback holds particles in this step.
    bool TriggerCallbackDue() const;
    void DeliverTrigger();
    /// Calls `call` with each of this object's components that is active and enabled, as they
    /// stood before the first call (a callback may add or remove some). Returns false, having
    /// stopped, when a callback destroyed this system or, with `whileEnabled`, switched it off.
    template <class Call>
    bool CallReceivers(bool whileEnabled, Call&& call);
    void Retire();
    void CheckStopped();
    std::vector<ParticleSystem*> SelfAndChildren(bool withChildren);

    std::vector<Particle> particles_;
    ParticleMotionLog motion_;  // what their motion owes (see Simulate), one for one with them
    // A step that collides or tests triggers moves its particles at once, but nothing in it
    // reads their colour or size: the first `count` particles owe the tint of the last such
    // step, with its settings, until someone reads them, particles are retired, or the next
    // step tints them again.
    struct OwedTint {
        std::size_t count = 0;
        ParticleColorOverLifetimeModule color;
        ParticleSizeOverLifetimeModule size;
    };
    OwedTint owedTint_;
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
    std::vector<Bounds> triggerBounds_;    // of each candidate, for this step
    std::vector<Ref<Collider>> overlaps_;  // the broadphase query's buffer
    std::vector<Path> paths_;              // each particle's path of this step
    std::vector<Bounds> colliderBounds_;   // of the solid colliders near any of them
    // The box around the world positions of the first `count` particles as this step's paths
    // left them (none when 0: no paths laid, or a particle bounced off its path's end), which
    // the trigger test's box starts from.
    struct EndBox {
        std::size_t count = 0;
        Vector3 lo{0, 0, 0};
        Vector3 hi{0, 0, 0};
    };
    EndBox endBox_;
    // False while no particle can have insideTrigger set: the last trigger test left none
    // inside and none was written back since (particles are born outside).
    bool mayBeInside_ = false;
    // A particle may have lost its life in this step after the ageing (a hit, a Kill action or
    // a write-back): the step's end retires the dead.
    bool mayHaveDied_ = false;
    bool overlapsWarned_ = false;
    std::vector<Ref<Component>> receivers_;
    bool callbacksOn_ = true;  // off while prewarming

    // Steps waiting to run (see Simulate): runs of equal steps. They run with the settings of
    // now, which are those they were kept with: an edit runs them first.
    struct WaitingSteps {
        float dt = 0;
        std::int64_t count = 1;
        bool placed = false;              // they read their transform: the placement below
        std::uint64_t stamp = 0;          // the transform's world matrix stamp
        Matrix4 toWorld{1.0f};            // its world matrix ...
        Quaternion rotation{1, 0, 0, 0};  // ... and rotation (where world particles are born)
    };
    /// Whether the transform's world matrix still has `stamp` (as worldMatrixStamp() would
    /// tell), from the placement versions up its chain: no link changed after the stamp.
    bool PlacedAsAt(std::uint64_t stamp) const {
        // The world matrix is worked out again only after a link of the chain changed, and then
        // stamped with a later count; while none did, the stamp stays.
        for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
            if (t->placementVersion() > stamp)
                return false;
        }
        return true;
    }
    /// Puts `run` (one step) at the end of the record, or runs the record and the step now
    /// when it is full.
    void Wait(const WaitingSteps& run);
    std::vector<WaitingSteps> waiting_;
    std::vector<WaitingSteps> running_;  // the runs being run (their buffer kept for the next)
    bool movedLastStep_ = false;         // the last waiting step found a new placement
    ParticleStopWatch stopWatch_;        // on while steps of a system with a stop action wait
    bool replaying_ = false;     // waiting steps run: the object may already be switched off
    bool disableOwed_ = false;   // switched off with steps waiting: cleared once they ran
    bool motionUnseen_ = false;  // the steps running now move and place nothing (RunDeferred)
};

}  // namespace engine
