#pragma once
// ParticleMotionLog: the motion a particle system's steps owe its particles while nobody reads
// where they are (no collision or trigger looks). Each step keeps its length and gravity, each
// particle the first kept step it owes; moving them later through those steps one by one gives
// exactly what moving them at every step gives, and a particle that dies first is never moved.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "../engine/Math.h"
#include "Particle.h"
#include "ParticleModules.h"

namespace engine {

class ParticleMotionLog {
public:
    /// One step's motion of one particle (the order of operations every path must keep).
    static void Move(Particle& particle, float dt, const Vector3& gravity) {
        particle.velocity += gravity * dt;
        particle.position += particle.velocity * dt;
    }
    /// Colour and size for the particle's age, with the given settings.
    static void Tint(Particle& particle, const ParticleColorOverLifetimeModule& color,
                     const ParticleSizeOverLifetimeModule& size);

    bool empty() const { return steps_.empty(); }
    void Reserve(std::size_t particles) { from_.reserve(particles); }
    /// A particle appended to the system now: it owes the steps kept from now on.
    void Born() { from_.push_back(end()); }
    /// The particle at `from` moves to `to` (the system compacts its list in order).
    void Shift(std::size_t from, std::size_t to) { from_[to] = from_[from]; }
    /// Only the first `count` particles are left.
    void Truncate(std::size_t count);
    /// No particle is left: nothing is owed.
    void Clear();
    /// Keeps one step that every particle of `particles` owes, tinting with `color` and `size`
    /// at the end; false when so many are kept that they should be applied now.
    bool Keep(std::span<const Particle> particles, float dt, const Vector3& gravity,
              const ParticleColorOverLifetimeModule& color,
              const ParticleSizeOverLifetimeModule& size);
    /// Keep for a step whose gravity, in the simulation's space, is `worldGravity` turned by
    /// the inverse of `toWorld`: worked out only when the step's motion is applied.
    bool KeepTurned(std::span<const Particle> particles, float dt, const Matrix4& toWorld,
                    const Vector3& worldGravity, const ParticleColorOverLifetimeModule& color,
                    const ParticleSizeOverLifetimeModule& size);
    /// A world direction in the space `toWorld` maps from, as the inverse matrix's product
    /// gives it (Transform::worldToLocalMatrix is the same inverse).
    static Vector3 Turn(const Matrix4& toWorld, const Vector3& direction);
    /// Moves every particle through the steps it owes, tints it as its last step did, and
    /// forgets them.
    void Apply(std::span<Particle> particles);

private:
    struct Step {
        float dt = 0;
        Vector3 gravity{0, 0, 0};  // in the world while turned is set
        bool turned = false;       // gravity still to be turned by toWorld's inverse
        Matrix4 toWorld{1.0f};     // read only while turned
    };
    bool Push(std::span<const Particle> particles, const Step& step,
              const ParticleColorOverLifetimeModule& color,
              const ParticleSizeOverLifetimeModule& size);
    std::uint64_t end() const { return base_ + steps_.size(); }

    std::vector<Step> steps_;  // numbered from base_
    std::uint64_t base_ = 0;
    // The first step each particle owes, one for one with the system's particles; never
    // decreasing along them, as particles are appended in birth order.
    std::vector<std::uint64_t> from_;
    ParticleColorOverLifetimeModule color_;  // the settings of the last kept step
    ParticleSizeOverLifetimeModule size_;
};

}  // namespace engine
