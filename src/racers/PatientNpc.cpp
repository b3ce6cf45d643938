/*
 * Plays a patient's part in the race: it stands idle until its racer is in sight and closer than 2
 * units, then runs ahead of a doctor or backs away from a firefighter or police racer. Update
 * chooses the behaviour each frame from the racer's occupation and the positions, and SetStatus
 * turns it into animator values. A doctor's catch stops Update and locks the racer's occupation
 * until the kneeling animation's event hides the patient and unlocks it. Update does nothing until
 * setTarget has supplied a racer.
 */
#include "racers/PatientNpc.h"

#include <cmath>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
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
}  // namespace

void PatientNpc::Fields(engine::FieldVisitor& v) {
    v.Field("road", road,
            {"holds the markers \"startPos\" and \"endPos\" of this patient's stretch"});
    v.Field("cloudPos", cloudPos, {"offset of the vanishing cloud from the patient", "units"});
}

// The animator must be stored before SetStatus, which writes the idle animation to it. The marker
// positions are copied once, so moving a marker later has no effect.
void PatientNpc::Awake() {
    const RoadNpc::Parts parts = RoadNpc::FindParts(*this, kTypeName);
    characterController = parts.characterController;
    animator = parts.animator;
    SetStatus(CharactorStatus::IDLE);
    const RoadNpc::Stretch stretch = RoadNpc::FindStretch(*this, kTypeName, road.get());
    road_startPos = stretch.startPos;
    road_endPos = stretch.endPos;
}

void PatientNpc::setTarget(Charactor& racer) {
    target = &racer;
    RoadNpc::GivePace(animator.get());
}

// Repeating the current status does nothing, so Update may ask for RUN or WALK every frame. IDLE
// alone leaves the animator at the pace setTarget gave it.
void PatientNpc::SetStatus(CharactorStatus status) {
    if (status == charactorStatus)
        return;
    charactorStatus = status;
    engine::Animator* a = animator.get();
    // Takes a random animation number out of the pool, so idle and walk never share one: if idle
    // draws 5 from {1, 5, 6}, walk gets 1 or 6. Each is drawn once and then kept.
    auto draw = [this]() {
        const int i = engine::Random::Range(0, static_cast<int>(states.size()));
        const int value = states[static_cast<std::size_t>(i)];
        states.erase(states.begin() + i);
        return value;
    };
    auto setValue = [&](int value) {
        if (a != nullptr)
            a->SetInteger(_steering, value);
    };
    auto fullSpeed = [&]() {
        if (a != nullptr)
            a->setSpeed(1);
    };
    switch (status) {
        case CharactorStatus::IDLE:
            if (idle == -1 && !states.empty())
                idle = draw();
            setValue(idle);
            break;
        case CharactorStatus::WALK:
            fullSpeed();
            if (walk == -1 && !states.empty())
                walk = draw();
            setValue(walk);
            break;
        case CharactorStatus::RUN:
            fullSpeed();
            setValue(2);
            break;
        case CharactorStatus::DIE:
            fullSpeed();
            setValue(4);
            break;
        case CharactorStatus::KNELLE:
            fullSpeed();
            if (engine::CharacterController* cc = characterController.get())
                cc->setEnabled(false);
            setValue(8);
            break;
        default:
            break;
    }
}

bool PatientNpc::IsCatchTarget(const engine::Vector3& at) const {
    return at.z >= road_endPos.z;
}

void PatientNpc::Update() {
    Charactor* racer = target.get();
    if (racer == nullptr || charactorStatus == CharactorStatus::DIE || isCaught)
        return;
    engine::Transform& t = transform();
    const engine::Vector3 racerPos = racer->transform().position();
    const engine::Vector3 at = t.position();

    // Tested before the distance check, so the catch counts however far away the doctor is. Only z
    // is compared, so a patient past the marker counts too. isCaught keeps this branch from
    // running twice.
    if (IsCatchTarget(at) && racer->occupationId == occupation::kDoctor) {
        RoadNpc::ReportMeet(*this, target, meettype::kNothing);
        isCaught = true;
        racer->isCanChgCharactor = false;
        racer->SetStatus(CharactorStatus::STABBING, false);
        t.LookAt(racerPos, kWorldUp);
        SetStatus(CharactorStatus::KNELLE);
        return;
    }
    const float gap = NpcMotion::Distance(racerPos, at);
    // The first test spares the sight check for a distant racer; the last also turns away a gap of
    // exactly 2.
    if (gap > attackRange || !RoadNpc::InSight(at, racerPos, *racer) || !(gap < attackRange))
        return;  // out of sight or reach: it stands

    RoadNpc::ReportMeet(*this, target, meettype::kPatient);
    engine::CharacterController* cc = characterController.get();
    const int occ = racer->occupationId;
    if (occ == occupation::kDoctor) {
        // Run ahead so as to reach the end marker as the doctor comes within 2 units of it
        // (turning leaves the patient where it stands).
        t.setRotation(heading_.Along(racer->transform().forward()));
        // Example on one line along z: patient at 14, end marker at 20, doctor at 12.5 running at
        // 5.5. The doctor needs 1 second to reach 18, so the patient covers its 6 units at speed
        // 6.
        const float s = NpcMotion::TimedSpeed(
            NpcMotion::Distance(road_endPos, at),
            NpcMotion::Distance(road_endPos - engine::Vector3(0, 0, 2), racerPos), racer->runSpeed,
            engine::Time::deltaTime());
        if (cc != nullptr)
            cc->SimpleMove(t.forward() * s);
        SetStatus(CharactorStatus::RUN);
    } else if (occ == occupation::kFirefighter || occ == occupation::kPolice) {
        // Face the racer and back away at its pace, keeping it slow.
        t.LookAt(racerPos, kWorldUp);
        // The absolute value keeps the patient backing away even while the racer's runSpeed is
        // negative.
        if (cc != nullptr)
            cc->SimpleMove(-t.forward() * std::fabs(racer->runSpeed));
        if (NpcMotion::Distance(road_endPos, t.position()) < 1) {
            // Written directly, because switching the object off drops scheduled reports; DIE then
            // makes Update return early.
            racer->meetType = meettype::kNothing;
            gameObject().SetActive(false);  // drops the reports still scheduled
            SetStatus(CharactorStatus::DIE);
            RacerEffects::SpawnOneShot("Effects/CloudExplosionGreen", "CloudExplosionGreen",
                                       t.position() + cloudPos);
            return;
        }
        SetStatus(CharactorStatus::WALK);
    }
}

void PatientNpc::OnAnimationEventListener(std::string_view evtName) {
    if (evtName != "kneele_finish")
        return;
    engine::Transform* hips = TransformExtensions::GetChildByName(transform(), "mixamorig:Hips");
    if (hips == nullptr)
        engine::Log::Error("PatientNpc \"" + gameObject().name() + "\": no \"mixamorig:Hips\"");
    const engine::Vector3 at = hips != nullptr ? hips->position() : transform().position();
    RacerEffects::SpawnOneShot("Effects/CloudExplosionGreen", "CloudExplosionGreen", at);
    gameObject().SetActive(false);
    // Lifts the lock that Update set at the catch.
    if (Charactor* racer = target.get())
        racer->isCanChgCharactor = true;
}

bool PatientNpc::ReceiveMessage(std::string_view message, const engine::MessageValue& value) {
    if (message != "OnAnimationEventListener")
        return false;
    // A payload that is not a string is ignored, yet the message still counts as handled.
    if (const auto* name = std::get_if<std::string>(&value))
        OnAnimationEventListener(*name);
    return true;
}

}  // namespace racer
