/*
 * Chooses an occupation for a racer by probing the ground in front of it. Choose asks HazardAhead
 * for the nearest hazard, which samples the road through GroundAhead and remembers the answer
 * until the racer has moved on. The mode then turns that hazard into an occupation, and Apply
 * hands it to the racer if it differs from the present one.
 */
#include "racers/AutopilotPolicy.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "racers/Charactor.h"

namespace racer {

namespace {
constexpr float kSampleStep = 2.0f;   // world units between the ground samples ahead
constexpr float kProbeHeight = 1.0f;  // as the racer's own probe: from one unit above the ground
constexpr float kProbeLength = 2.0f;
constexpr float kRecheckDistance = 0.5f;  // world units the racer moves before a new look
}  // namespace

std::optional<AutopilotMode> ParseAutopilotMode(std::string_view text) {
    if (text == "right")
        return AutopilotMode::Right;
    if (text == "wrong")
        return AutopilotMode::Wrong;
    if (text == "random")
        return AutopilotMode::Random;
    if (text == "none")
        return AutopilotMode::None;
    return std::nullopt;
}

std::string_view ToString(AutopilotMode mode) {
    switch (mode) {
        case AutopilotMode::Right:
            return "right";
        case AutopilotMode::Wrong:
            return "wrong";
        case AutopilotMode::Random:
            return "random";
        case AutopilotMode::None:
            return "none";
    }
    return "none";
}

AutopilotPolicy::AutopilotPolicy(AutopilotMode mode, std::uint64_t seed, float lookAhead)
    : mode_(mode), random_(seed), lookAhead_(lookAhead) {}

std::optional<int> AutopilotPolicy::GroundAhead(const Charactor& racer, float distance) const {
    const engine::Transform& t = racer.transform();
    const engine::Vector3 origin =
        t.position() + t.forward() * distance + engine::Vector3(0, kProbeHeight, 0);
    engine::RaycastHit hit;
    // The ray starts one unit above the pivot's height and ends one unit below it, so ground that
    // rises or falls less than that is still found. A miss and an unknown tag both give nullopt.
    if (!engine::Physics::Raycast(origin, {0, -1, 0}, hit, kProbeLength, groundMask_))
        return std::nullopt;
    engine::GameObject* ground = hit.gameObject.get();
    return ground != nullptr ? RoadTypeOfTag(ground->tag()) : std::nullopt;
}

std::optional<int> AutopilotPolicy::HazardAhead(const Charactor& racer) {
    const engine::Vector3 at = racer.transform().position();
    const engine::Vector3 moved = at - cachedAt_;
    // Squared lengths save a root: a move of 0.3 gives 0.09, below 0.25, so the old answer stands.
    // cached_ is separate from the hazard because "no hazard" is also an answer worth keeping.
    if (cached_ && moved.x * moved.x + moved.y * moved.y + moved.z * moved.z <
                       kRecheckDistance * kRecheckDistance) {
        return cachedHazard_;
    }
    if (groundMask_ == 0)
        groundMask_ = engine::LayerMask::GetMask({kGroundLayer});
    cached_ = true;
    cachedAt_ = at;
    cachedHazard_.reset();
    // With a look-ahead of 8 the samples lie at 0, 2, 4, 6 and 8. Going outwards and stopping at
    // the first hazard makes it the nearest; gaps and general ground are passed over.
    for (float d = 0; d <= lookAhead_; d += kSampleStep) {
        const std::optional<int> kind = GroundAhead(racer, d);
        if (kind && *kind != roadtype::kGeneral) {
            cachedHazard_ = kind;
            break;
        }
    }
    return cachedHazard_;
}

std::optional<int> AutopilotPolicy::Choose(const Charactor& racer) {
    if (mode_ == AutopilotMode::None || !racer.isCanChgCharactor)
        return std::nullopt;
    // The nearest hazard segment under or ahead of the racer, within the look-ahead.
    const std::optional<int> hazard = HazardAhead(racer);
    const int current = racer.occupationId;
    switch (mode_) {
        case AutopilotMode::Right:
            if (hazard)
                return SuitedOccupation(*hazard);
            return current >= 0 ? std::nullopt : std::optional<int>(occupation::kFirefighter);
        case AutopilotMode::Wrong:
            if (hazard)
                return (SuitedOccupation(*hazard) + 1) % occupation::kCount;
            return current >= 0 ? std::nullopt : std::optional<int>(occupation::kFirefighter);
        case AutopilotMode::Random: {
            const int seen = hazard.value_or(roadtype::kGeneral);
            // The draw is kept while the same kind is seen, otherwise the racer would change on
            // every call. Without an occupation it is redrawn each time.
            if (seen != lastSeenRoadType_ || current < 0) {
                lastSeenRoadType_ = seen;
                randomChoice_ = random_.Range(0, occupation::kCount);
            }
            return randomChoice_;
        }
        case AutopilotMode::None:
            break;
    }
    return std::nullopt;
}

void AutopilotPolicy::Apply(Charactor& racer) {
    const std::optional<int> wanted = Choose(racer);
    if (wanted && *wanted != racer.occupationId)
        racer.SetOccupation(*wanted);
}

}  // namespace racer
