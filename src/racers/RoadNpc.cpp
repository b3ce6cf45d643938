#include "racers/RoadNpc.h"

#include <cstring>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "racers/Charactor.h"
#include "support/TransformExtensions.h"

namespace racer {

namespace {
const engine::Vector3 kEyeHeight{0, 0.5f, 0};
const engine::Vector3 kWorldUp{0, 1, 0};
}  // namespace

const engine::Quaternion& RoadNpc::Heading::Along(const engine::Vector3& forward) {
    // Bits, not values: a signed zero or a NaN is a heading of its own.
    if (!known_ || std::memcmp(&forward_, &forward, sizeof forward) != 0) {
        forward_ = forward;
        rotation_ = engine::LookRotation(forward, kWorldUp);
        known_ = true;
    }
    return rotation_;
}

RoadNpc::Parts RoadNpc::FindParts(const engine::Component& npc, std::string_view kind) {
    const engine::GameObject& object = npc.gameObject();
    Parts parts;
    parts.characterController = object.GetComponentInChildren<engine::CharacterController>(true);
    parts.animator = object.GetComponentInChildren<engine::Animator>(true);
    if (!parts.animator)
        engine::Log::Error(std::string(kind) + " \"" + object.name() + "\": no animator");
    if (!parts.characterController) {
        engine::Log::Error(std::string(kind) + " \"" + object.name() +
                           "\": no character controller");
    }
    return parts;
}

RoadNpc::Stretch RoadNpc::FindStretch(const engine::Component& npc, std::string_view kind,
                                      engine::Transform* road) {
    engine::Transform* start =
        road != nullptr ? TransformExtensions::GetChildByName(*road, "startPos") : nullptr;
    engine::Transform* end =
        road != nullptr ? TransformExtensions::GetChildByName(*road, "endPos") : nullptr;
    if (start == nullptr || end == nullptr) {
        engine::Log::Error(std::string(kind) + " \"" + npc.gameObject().name() +
                           "\": its road has no \"startPos\"/\"endPos\"");
    }
    Stretch stretch;
    if (start != nullptr)
        stretch.startPos = start->position();
    if (end != nullptr)
        stretch.endPos = end->position();
    return stretch;
}

void RoadNpc::GivePace(engine::Animator* animator) {
    if (animator != nullptr)
        animator->setSpeed(engine::Random::Range(0.8f, 1.0f));
}

bool RoadNpc::InSight(const engine::Vector3& npcPos, const engine::Vector3& racerPos,
                      const Charactor& racer) {
    engine::RaycastHit hit;
    const bool any = engine::Physics::Linecast(npcPos + kEyeHeight, racerPos + kEyeHeight, hit);
    return any && hit.transform.get() == &racer.transform();
}

namespace {

// Lands in the next frame's routine pass, as a delay of zero seconds does (no wait ends in the
// frame it began), and is dropped with its NPC's routines; the racer and value are kept in the
// routine itself, so a report allocates nothing beside it.
engine::Routine DeliverMeet(engine::Ref<Charactor> racer, int meetType) {
    co_await engine::NextFrame{};
    if (Charactor* c = racer.get())
        c->meetType = meetType;
}

}  // namespace

void RoadNpc::ReportMeet(engine::Component& npc, const engine::Ref<Charactor>& racer,
                         int meetType) {
    npc.StartRoutine(DeliverMeet(racer, meetType));
}

}  // namespace racer
