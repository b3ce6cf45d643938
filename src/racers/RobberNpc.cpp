/*
 * Runs a robber's encounter with the racer given by setTarget; without one, Update does nothing.
 * Update measures the gap and picks a status, and SetStatus turns that into an animator integer.
 * Animation events then come back through ReceiveMessage and carry the encounter on: they count
 * run cycles, kill the slashed racer and remove the kicked robber. Once isCaught is set, Update
 * stays out and only those events act.
 */
#include "racers/RobberNpc.h"

#include <string>

#include "core/Game.h"
#include "platform/animation/Animator.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CharacterController.h"
#include "racers/Charactor.h"
#include "racers/NpcMotion.h"
#include "racers/RacerEffects.h"
#include "racers/RoadNpc.h"
#include "support/TransformExtensions.h"

namespace racer {

namespace {
const engine::Vector3 kWorldUp{0, 1, 0};
constexpr float kApproachSpeed = 5;
}  // namespace

// Awake looks for the markers below this transform, so the field has to be filled before Awake
// runs; otherwise both stretch positions stay zero.
void RobberNpc::Fields(engine::FieldVisitor& v) {
    v.Field("road", road,
            {"holds the markers \"startPos\" and \"endPos\" of this robber's stretch"});
}

void RobberNpc::Awake() {
    const RoadNpc::Parts parts = RoadNpc::FindParts(*this, kTypeName);
    characterController = parts.characterController;
    animator = parts.animator;
    // The animator must be stored first, because SetStatus writes to it. The status starts as
    // NONE, so this IDLE counts as a change and is not dropped as a repeat.
    SetStatus(CharactorStatus::IDLE);
    const RoadNpc::Stretch stretch = RoadNpc::FindStretch(*this, kTypeName, road.get());
    road_startPos = stretch.startPos;
    road_endPos = stretch.endPos;
}

void RobberNpc::setTarget(Charactor& racer) {
    target = &racer;
    // The random pace lasts only while the robber idles: any status that goes through play() sets
    // the speed back to 1.
    RoadNpc::GivePace(animator.get());
}

void RobberNpc::SetStatus(CharactorStatus status) {
    if (status == charactorStatus && status != CharactorStatus::RUN)
        return;
    charactorStatus = status;
    engine::Animator* a = animator.get();
    auto play = [&](int value) {
        if (a == nullptr)
            return;
        a->setSpeed(1);
        // RUN is re-applied every frame of a flight; the same value selects the same clip.
        if (a->GetInteger(_steering) != value)
            a->SetInteger(_steering, value);
    };
    switch (status) {
        case CharactorStatus::IDLE:
            if (a != nullptr)
                a->SetInteger(_steering, 0);  // keeps the random playback speed
            break;
        case CharactorStatus::WALK:
            play(1);
            break;
        case CharactorStatus::RUN:
            play(2);
            break;
        case CharactorStatus::BACK_HEAD_RUN:
            play(5);
            break;
        case CharactorStatus::WASKICKED:
            // The controller goes off before the clip starts, and nothing in this class turns it
            // on again.
            if (engine::CharacterController* cc = characterController.get())
                cc->setEnabled(false);
            play(6);
            break;
        case CharactorStatus::SLASH:
            play(7);
            break;
        default:
            break;
    }
}

void RobberNpc::Update() {
    Charactor* racer = target.get();
    // Nothing clears isCaught, so a robber that has caught or been caught never moves or reports
    // again.
    if (racer == nullptr || charactorStatus == CharactorStatus::DIE || isCaught)
        return;
    engine::Transform& t = transform();
    const engine::Vector3 racerPos = racer->transform().position();
    const int occ = racer->occupationId;
    // Both stand where they stood at the top of the frame until the robber moves below.
    const engine::Vector3 at = t.position();
    const float gap = NpcMotion::Distance(racerPos, at);

    // Reach is tested before sight, so within 1 unit no line is cast and an obstacle between the
    // two makes no difference.
    if (gap < catchDis) {
        if (occ == occupation::kFirefighter || occ == occupation::kDoctor) {
            // A wrong occupation within reach: stopped for good and slashed.
            racer->isCanMove = false;
            racer->isCanChgCharactor = false;
            isCaught = true;
            SetStatus(CharactorStatus::SLASH);
            // For the player's racer the game status changes as the slash begins; the racer itself
            // dies later, on the "slash" event.
            if (!racer->isAI) {
                if (Game* game = Game::Instance())
                    game->SetGameStatus(GameStatus::READY_SETTLE);
            }
        } else if (occ == occupation::kPolice) {
            isCaught = true;
            racer->isCanChgCharactor = false;
            RoadNpc::ReportMeet(*this, target, meettype::kNothing);
            // The racer learns which robber it is kicking before it enters KICK, so the reference
            // is in place whatever that status does with it.
            racer->robberNpc = this;
            racer->SetStatus(CharactorStatus::KICK, false);
        }
        return;
    }
    // The cheap range test comes first to spare the line cast. The last test turns away a gap of
    // exactly 9, which the first lets through, and a NaN gap too.
    if (gap > attackRange || !RoadNpc::InSight(at, racerPos, *racer) || !(gap < attackRange))
        return;  // the robber stands

    RoadNpc::ReportMeet(*this, target, meettype::kRobber);
    engine::CharacterController* cc = characterController.get();
    if (occ == occupation::kPolice) {
        // Flee, timed to be 0.2 units past the end marker as the officer reaches the marker
        // (turning leaves the robber where it stands).
        t.setRotation(heading_.Along(racer->transform().forward()));
        // The 0.2 offset runs along world z, whichever way the road points.
        const float s = NpcMotion::TimedSpeed(
            NpcMotion::Distance(road_endPos + engine::Vector3(0, 0, 0.2f), at),
            NpcMotion::Distance(road_endPos, racerPos), racer->runSpeed, engine::Time::deltaTime());
        if (cc != nullptr)
            cc->SimpleMove(t.forward() * s);
        // runCount grows by one with each finished run clip. Counts 0 and 1 give RUN, 2 gives
        // BACK_HEAD_RUN, 3 gives RUN again, so from the second cycle on the two alternate.
        if (runCount != 0 && runCount % 2 == 0) {
            SetStatus(CharactorStatus::BACK_HEAD_RUN);
        } else {
            SetStatus(CharactorStatus::RUN);
        }
    } else if (occ == occupation::kFirefighter || occ == occupation::kDoctor) {
        t.LookAt(racerPos, kWorldUp);
        if (cc != nullptr)
            cc->SimpleMove(t.forward() * kApproachSpeed);
        SetStatus(CharactorStatus::WALK);
    }
}

// Names are compared exactly, so the spelling here has to match the events in the clips,
// "wasKiced_finish" included. Unknown names are ignored.
void RobberNpc::OnAnimationEventListener(std::string_view evtName) {
    if (evtName == "run_finish" || evtName == "run1_finish") {
        ++runCount;
    } else if (evtName == "wasKiced_finish") {
        engine::Transform* hips =
            TransformExtensions::GetChildByName(transform(), "mixamorig:Hips");
        if (hips == nullptr)
            engine::Log::Error("RobberNpc \"" + gameObject().name() + "\": no \"mixamorig:Hips\"");
        const engine::Vector3 at = hips != nullptr ? hips->position() : transform().position();
        // The cloud gets no parent, so deactivating the robber on the next line does not take the
        // effect with it.
        RacerEffects::SpawnOneShot("Effects/CloudExplosionGreen", "CloudExplosionGreen", at);
        gameObject().SetActive(false);
    } else if (evtName == "slash") {
        if (Charactor* racer = target.get())
            racer->SetStatus(CharactorStatus::DIE, false);
    } else if (evtName == "slash_finish") {
        SetStatus(CharactorStatus::IDLE);
    }
}

bool RobberNpc::ReceiveMessage(std::string_view message, const engine::MessageValue& value) {
    if (message != "OnAnimationEventListener")
        return false;
    // A message with the right name counts as handled even when its value is not a string; it then
    // has no effect.
    if (const auto* name = std::get_if<std::string>(&value))
        OnAnimationEventListener(*name);
    return true;
}

}  // namespace racer
