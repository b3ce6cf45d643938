#pragma once
// The parts of one ParticleSystem step its sources share: the transforms a step runs with, the
// size of the broadphase buffer the collision and trigger queries fill, and the delivery of the
// step's callbacks.
#include <cstddef>

#include "../engine/GameObject.h"

#include "ParticleMotionLog.h"
#include "ParticleSystem.h"

namespace engine {

// The broadphase buffer of the collision and trigger queries: colliders (solid ones included for
// triggers: the query cannot tell) overlapping the particles' box per step; a road of ground
// segments stays well below this.
inline constexpr std::size_t kMaxParticleOverlaps = 256;

struct ParticleSystem::StepFrame {
    bool local = true;
    // Only a step that collides or tests triggers reads where its particles are in the world
    // (toWorld) and turns hits back into its own space (toSim).
    Matrix4 toWorld{1.0f};
    Matrix4 toSim{1.0f};
    // Without either, a step in its own space reads gravity there only for particles born in
    // it and when its waiting motion is applied: it keeps toWorld and the world's gravity, and
    // gravity() turns it as toSim would (the same inverse of the same matrix) when first asked.
    // On a bone, a new matrix at every step, that inverse is mostly never worked out.
    mutable bool gravityTurnedLater = false;
    Vector3 gravityWorld{0, 0, 0};
    /// The step's gravity was set up (the waiting steps of one run share one frame).
    bool gravitySet = false;
    const Vector3& gravity() const {
        if (gravityTurnedLater) {
            gravitySim = ParticleMotionLog::Turn(toWorld, gravityWorld);
            gravityTurnedLater = false;
        }
        return gravitySim;
    }
    void setGravity(const Vector3& g) { gravitySim = g; }
    // A world-space system (the usual one that collides) needs no product: that test stays
    // inline in every per-particle loop, the products stay out of them.
    Vector3 ToWorldPoint(const Vector3& p) const { return local ? Apply(toWorld, p, 1) : p; }
    Vector3 ToWorldDir(const Vector3& d) const { return local ? Apply(toWorld, d, 0) : d; }
    Vector3 ToSimPoint(const Vector3& p) const { return local ? Apply(toSim, p, 1) : p; }
    Vector3 ToSimDir(const Vector3& d) const { return local ? Apply(toSim, d, 0) : d; }
    [[gnu::noinline]] static Vector3 Apply(const Matrix4& m, const Vector3& v, float w) {
        return Vector3(m * Vector4(v, w));
    }

    // Where a world-space system's particles are born: its transform's world matrix (kept in
    // toWorld, which nothing else of a world-space step reads) and rotation, as
    // Transform::TransformPoint and TransformDirection use them. Read from `emitter` when the
    // step first emits (most steps emit nothing), or given (a waiting step).
    const Transform* emitter = nullptr;
    void Place(const Matrix4& world, const Quaternion& rotation) {
        toWorld = world;
        emitterRotation = rotation;
        placed = true;
    }
    Vector3 EmitterPoint(const Vector3& p) {
        EnsurePlaced();
        return Vector3(toWorld * Vector4(p, 1));
    }
    Vector3 EmitterDirection(const Vector3& d) {
        EnsurePlaced();
        return emitterRotation * d;
    }

private:
    void EnsurePlaced() {
        if (!placed)
            Place(emitter->localToWorldMatrix(), emitter->rotation());
    }
    mutable Vector3 gravitySim{0, 0, 0};
    bool placed = false;
    Quaternion emitterRotation{1, 0, 0, 0};
};

template <class Call>
bool ParticleSystem::CallReceivers(bool whileEnabled, Call&& call) {
    const Ref<ParticleSystem> self(this);
    receivers_.clear();
    for (const auto& c : gameObject().components())
        receivers_.emplace_back(c.get());
    for (std::size_t r = 0; r < receivers_.size(); ++r) {
        Component* c = receivers_[r].get();
        if (c == nullptr || !c->isActiveAndEnabled())
            continue;
        call(*c);
        if (!self || (whileEnabled && !isActiveAndEnabled()))
            return false;
    }
    return true;
}

}  // namespace engine
