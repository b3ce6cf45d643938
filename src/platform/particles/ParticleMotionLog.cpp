#include "ParticleMotionLog.h"

namespace engine {

namespace {
// Steps kept before the particles are moved anyway (very long lives), and the steps no particle
// owes any more that may pile up at the front before they are dropped.
constexpr std::size_t kMaxSteps = 4096;
constexpr std::uint64_t kTrim = 64;
}  // namespace

void ParticleMotionLog::Tint(Particle& p, const ParticleColorOverLifetimeModule& color,
                             const ParticleSizeOverLifetimeModule& size) {
    const float age = p.normalizedAge();
    p.color = p.startColor;
    if (color.enabled)
        p.color *= color.startColor + (color.endColor - color.startColor) * age;
    p.size = p.startSize;
    if (size.enabled)
        p.size *= size.startMultiplier + (size.endMultiplier - size.startMultiplier) * age;
}

void ParticleMotionLog::Truncate(std::size_t count) {
    from_.erase(from_.begin() + static_cast<std::ptrdiff_t>(count), from_.end());
    if (from_.empty())
        Clear();
}

void ParticleMotionLog::Clear() {
    from_.clear();
    base_ = end();
    steps_.clear();
}

bool ParticleMotionLog::Keep(std::span<const Particle> particles, float dt, const Vector3& gravity,
                             const ParticleColorOverLifetimeModule& color,
                             const ParticleSizeOverLifetimeModule& size) {
    Step step;
    step.dt = dt;
    step.gravity = gravity;
    return Push(particles, step, color, size);
}

bool ParticleMotionLog::KeepTurned(std::span<const Particle> particles, float dt,
                                   const Matrix4& toWorld, const Vector3& worldGravity,
                                   const ParticleColorOverLifetimeModule& color,
                                   const ParticleSizeOverLifetimeModule& size) {
    Step step;
    step.dt = dt;
    step.gravity = worldGravity;
    step.turned = true;
    step.toWorld = toWorld;
    return Push(particles, step, color, size);
}

Vector3 ParticleMotionLog::Turn(const Matrix4& toWorld, const Vector3& direction) {
    return Vector3(glm::inverse(toWorld) * Vector4(direction, 0));
}

bool ParticleMotionLog::Push(std::span<const Particle> particles, const Step& step,
                             const ParticleColorOverLifetimeModule& color,
                             const ParticleSizeOverLifetimeModule& size) {
    if (particles.empty()) {
        Clear();
        return false;
    }
    // The oldest particle owes the earliest step: the ones before it are nobody's.
    const std::uint64_t unowed = from_.front() - base_;
    if (unowed >= kTrim && unowed * 2 >= steps_.size()) {
        steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(unowed));
        base_ += unowed;
    }
    steps_.push_back(step);
    color_ = color;
    size_ = size;
    return steps_.size() <= kMaxSteps;
}

void ParticleMotionLog::Apply(std::span<Particle> particles) {
    const std::uint64_t last = end();
    for (std::size_t i = 0; i < particles.size(); ++i) {
        std::uint64_t& from = from_[i];
        if (from >= last)
            continue;  // born in the last step: moved and tinted at birth
        Particle& p = particles[i];
        for (std::uint64_t k = from; k < last; ++k) {
            Step& step = steps_[static_cast<std::size_t>(k - base_)];
            if (step.turned) {
                step.gravity = Turn(step.toWorld, step.gravity);
                step.turned = false;
            }
            Move(p, step.dt, step.gravity);
        }
        // Its last step is the last kept one, and its age has not changed since.
        Tint(p, color_, size_);
        from = last;
    }
    steps_.clear();
    base_ = last;
}

}  // namespace engine
