#include "ParticleSystem.h"

#include <algorithm>
#include <string>

#include "../engine/GameObject.h"
#include "../engine/Log.h"
#include "../physics/Collider.h"
#include "../physics/Physics.h"
#include "ParticleStepFrame.h"

namespace engine {

namespace {

constexpr float kInsideSlack = 1e-4f;

}  // namespace

void ParticleSystem::UpdateTriggers(const StepFrame& frame) {
    for (auto& list : triggerIndices_)
        list.clear();
    triggerCandidates_.clear();
    if (!trigger_.colliders.empty()) {
        for (const Ref<Collider>& c : trigger_.colliders) {
            if (c && c->isActiveAndEnabled())
                triggerCandidates_.push_back(c);
        }
    } else if (!particles_.empty()) {
        // One broadphase query per step over the box around every particle: the box of the
        // ones whose paths this step laid, when none of them left its path's end, and the
        // others in order (the same comparisons in the same order as over all of them).
        Vector3 lo = frame.ToWorldPoint(particles_.front().position);
        Vector3 hi = lo;
        std::size_t from = 0;
        if (endBox_.count > 0 && endBox_.count <= particles_.size()) {
            lo = endBox_.lo;
            hi = endBox_.hi;
            from = endBox_.count;
        }
        // One loop for each space, so that a world-space system's asks nothing per particle.
        const auto box = [&](const auto& toWorld) {
            for (std::size_t i = from; i < particles_.size(); ++i) {
                const Vector3 w = toWorld(particles_[i].position);
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
        };
        if (frame.local)
            box([&frame](const Vector3& v) { return frame.ToWorldPoint(v); });
        else
            box([](const Vector3& v) { return v; });
        overlaps_.resize(kMaxParticleOverlaps);
        const int n =
            Physics::OverlapBox((lo + hi) * 0.5f, (hi - lo) * 0.5f + Vector3(kInsideSlack),
                                overlaps_, trigger_.layers, QueryTriggerInteraction::Collide);
        if (static_cast<std::size_t>(n) >= kMaxParticleOverlaps && !overlapsWarned_) {
            overlapsWarned_ = true;
            Log::Warning(
                "ParticleSystem on \"" + gameObject().name() + "\": more than " +
                std::to_string(kMaxParticleOverlaps) +
                " colliders around its particles; narrow trigger_.layers so no trigger is missed");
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
    const bool wantInside = trigger_.inside != ParticleSystemOverlapAction::Ignore;
    const bool wantOutside = trigger_.outside != ParticleSystemOverlapAction::Ignore;
    if (triggerCandidates_.empty() && !wantOutside) {
        // No volume near any particle, the usual step: none is inside, and only the ones that
        // were inside after the last step have something to report (they left); most steps
        // follow a step that left none inside.
        if (!mayBeInside_)
            return;
        auto& exits = triggerIndices_[static_cast<int>(ParticleTriggerEventType::Exit)];
        for (std::size_t i = 0; i < particles_.size(); ++i) {
            Particle& p = particles_[i];
            if (p.insideTrigger != 0) {
                p.insideTrigger = 0;
                exits.push_back(static_cast<std::uint32_t>(i));
            }
        }
        mayBeInside_ = false;
        return;
    }
    bool anyInside = false;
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
        anyInside = anyInside || inside;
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
    mayBeInside_ = anyInside;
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
    // A particle written back may say it is inside a volume, or have no time left.
    mayBeInside_ = mayBeInside_ || n > 0;
    mayHaveDied_ = mayHaveDied_ || n > 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (indices[i] < particles_.size())
            particles_[indices[i]] = edited[i];
    }
}

bool ParticleSystem::TriggerCallbackDue() const {
    const ParticleSystemOverlapAction actions[4] = {trigger_.inside, trigger_.outside,
                                                    trigger_.enter, trigger_.exit};
    bool any = false;
    for (int type = 0; type < 4; ++type) {
        any = any || (actions[type] == ParticleSystemOverlapAction::Callback &&
                      !triggerIndices_[type].empty());
    }
    return any;
}

void ParticleSystem::DeliverTrigger() {
    if (TriggerCallbackDue())
        CallReceivers(true, [](Component& c) { c.OnParticleTrigger(); });
}

}  // namespace engine
