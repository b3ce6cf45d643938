#include "ParticleSystem.h"

#include <algorithm>

#include "../engine/GameObject.h"
#include "../physics/Collider.h"
#include "../physics/Physics.h"
#include "ParticleStepFrame.h"

namespace engine {

namespace {

constexpr float kSurfaceOffset = 1e-3f;  // a bounced particle restarts just off the surface

// A line cast hits a collider only where the line meets its shape, and the shape lies in its
// bounds; the query for colliders overlapping the box of every path finds each collider any
// path can meet. Both boxes are widened well beyond any rounding of the shape tests (ten times
// the slack the line cast itself allows), so a path skipped here is one the cast would miss.
Vector3 PathSlack(const Vector3& lo, const Vector3& hi) {
    return Vector3(1e-2f) + glm::max(glm::abs(lo), glm::abs(hi)) * 1e-4f;
}

}  // namespace

bool ParticleSystem::FindCollidersNearPaths(const Vector3& lo, const Vector3& hi) {
    const Vector3 slack = PathSlack(lo, hi);
    overlaps_.resize(kMaxParticleOverlaps);
    const int n = Physics::OverlapBox((lo + hi) * 0.5f, (hi - lo) * 0.5f + slack * 2.0f, overlaps_,
                                      collision_.collidesWith, QueryTriggerInteraction::Ignore);
    if (static_cast<std::size_t>(n) >= kMaxParticleOverlaps)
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

void ParticleSystem::Collide(Particle& p, const Vector3& start, const Vector3& end,
                             const StepFrame& frame) {
    if (start == end)
        return;
    RaycastHit hit;
    if (!Physics::Linecast(start, end, hit, collision_.collidesWith,
                           QueryTriggerInteraction::Ignore))
        return;
    endBox_.count = 0;    // it moved off its path's end
    mayHaveDied_ = true;  // it may lose its life
    if (collision_.sendCollisionMessages && hit.gameObject)
        collisionEvents_.push_back(CollisionEvent{hit.gameObject});
    const Vector3 n =
        glm::dot(hit.normal, hit.normal) > 0 ? hit.normal : glm::normalize(start - end);
    const Vector3 v = frame.ToWorldDir(p.velocity);
    const Vector3 vn = glm::dot(v, n) * n;
    const Vector3 bounced = (v - vn - vn * std::max(0.0f, collision_.bounce)) *
                            (1 - std::clamp(collision_.dampen, 0.0f, 1.0f));
    p.velocity = frame.ToSimDir(bounced);
    p.position = frame.ToSimPoint(hit.point + n * kSurfaceOffset);
    p.remainingLifetime -= p.startLifetime * std::max(0.0f, collision_.lifetimeLoss);
}

void ParticleSystem::DeliverCollisions() {
    if (collisionEvents_.empty())
        return;
    for (std::size_t e = 0; e < collisionEvents_.size(); ++e) {
        GameObject* other = collisionEvents_[e].other.get();
        // A hit object switched off by an earlier callback receives no further hits.
        if (other == nullptr || !other->activeInHierarchy())
            continue;
        const bool delivering = CallReceivers(true, [&](Component& c) {
            if (GameObject* target = collisionEvents_[e].other.get())
                c.OnParticleCollision(*target);
        });
        if (!delivering)
            return;
    }
    collisionEvents_.clear();
}

}  // namespace engine
