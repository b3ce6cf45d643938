#include "ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "../engine/Transform.h"
#include "ParticleStepFrame.h"

namespace engine {

namespace {

// A huge step over a short looping cycle: later cycles of the same step are skipped.
constexpr int kMaxCyclesPerStep = 1000;
constexpr float kRateSlack = 1e-4f;

float Draw(RandomStream& random, float constant, const Vector2& range) {
    if (range.x == range.y)
        return constant;
    return random.Range(std::min(range.x, range.y), std::max(range.x, range.y));
}

}  // namespace

void ParticleSystem::Emission(float dt, StepFrame& frame) {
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
    const float duration = std::max(main_.duration, 1e-3f);
    // The usual step, within the cycle and with nothing due (a one-shot after its bursts):
    // the walk below would only move the cycle on, by the same sum.
    if (emitDt > 0) {
        const float to = cycleTime_ + emitDt;
        if (!(to >= duration) && NothingDueBefore(to, duration)) {
            cycleTime_ = to;
            return;
        }
    }
    // Walk the cycle boundaries inside this step (a looping system wraps; a one-shot ends).
    float left = emitDt;
    for (int guard = 0; left > 0 && emitting_ && guard < kMaxCyclesPerStep; ++guard) {
        const float from = cycleTime_;
        // Decided once, so a leftover too small to move `from` still ends the loop.
        const bool wraps = from + left >= duration;
        const float to = wraps ? duration : from + left;
        const float span = to - from;
        const float after = wraps ? std::max(0.0f, left - span) : 0.0f;  // this step after `to`
        if (emission_.enabled) {
            // Rate: the k-th particle of the span is born where the running count crosses k.
            const float rate = std::max(0.0f, emission_.rateOverTime);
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
            for (std::size_t b = 0; b < emission_.bursts.size(); ++b) {
                const ParticleBurst& burst = emission_.bursts[b];
                if (b >= burstCyclesDone_.size())
                    burstCyclesDone_.resize(emission_.bursts.size(), 0);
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
            if (main_.looping) {
                cycleTime_ = 0;
                std::fill(burstCyclesDone_.begin(), burstCyclesDone_.end(), 0);
            } else {
                emitting_ = false;
            }
        }
    }
}

bool ParticleSystem::NothingDueBefore(float to, float duration) const {
    if (!emission_.enabled)
        return true;
    if (std::max(0.0f, emission_.rateOverTime) > 0 ||
        burstCyclesDone_.size() < emission_.bursts.size())
        return false;  // rate emission carries its fraction at every step; the walk sizes the list
    for (std::size_t b = 0; b < emission_.bursts.size(); ++b) {
        const ParticleBurst& burst = emission_.bursts[b];
        const int done = burstCyclesDone_[b];
        if (burst.cycles > 0 && done >= burst.cycles)
            continue;
        const float at = burst.time + std::max(burst.interval, 1e-3f) * static_cast<float>(done);
        if (!(at >= duration || at >= to))
            return false;
    }
    return true;
}

void ParticleSystem::EmitOne(float age, StepFrame& frame) {
    if (static_cast<int>(particles_.size()) >= main_.maxParticles)
        return;
    Particle p;
    p.startLifetime = std::max(1e-3f, Draw(random_, main_.startLifetime, main_.startLifetimeRange));
    p.remainingLifetime = p.startLifetime;
    const float speed = Draw(random_, main_.startSpeed, main_.startSpeedRange);
    p.startSize = std::max(0.0f, Draw(random_, main_.startSize, main_.startSizeRange));
    p.size = p.startSize;
    p.startColor = main_.startColor;
    p.color = main_.startColor;
    p.randomSeed = static_cast<std::uint32_t>(random_.NextU64());

    // Shape, in the system's own space: cone and box along +z, spheres outwards.
    Vector3 position(0);
    Vector3 direction(0, 0, 1);
    if (shape_.enabled) {
        switch (shape_.shapeType) {
            case ParticleSystemShapeType::Cone: {
                const float r =
                    shape_.radius * std::sqrt(random_.value());  // uniform over the disc
                const float phi = random_.Range(0.0f, 2 * std::numbers::pi_v<float>);
                const Vector2 radial(std::cos(phi), std::sin(phi));
                position = Vector3(radial * r, 0);
                // Points further out lean further out, up to the cone's angle at the rim.
                const float rim = shape_.radius > 0 ? r / shape_.radius : random_.value();
                const float tilt = glm::radians(std::clamp(shape_.angle, 0.0f, 89.9f)) * rim;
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
                if (shape_.shapeType == ParticleSystemShapeType::Hemisphere)
                    d.z = std::abs(d.z);
                direction = d;
                position = d * shape_.radius * std::cbrt(random_.value());  // uniform in the ball
                break;
            }
            case ParticleSystemShapeType::Box:
                position = Vector3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f),
                                   random_.Range(-0.5f, 0.5f)) *
                           shape_.boxSize;
                break;
        }
    }
    if (motionUnseen_) {
        // Where it is born and how it moves are nobody's (see RunDeferred).
        particles_.push_back(p);
        motion_.Born();
        return;
    }
    if (frame.local) {
        p.position = position;
        p.velocity = direction * speed;
    } else {
        p.position = frame.EmitterPoint(position);
        p.velocity = frame.EmitterDirection(direction) * speed;
    }
    if (age > 0)
        Advance(p, age, frame);
    particles_.push_back(p);
    motion_.Born();
}

}  // namespace engine
