/*
 * Runs one racer: its speed, animation, occupation and finish. Each frame Update probes the ground
 * once, and the result feeds both the sky tint and the ground rule, which combines ground kind,
 * occupationId and meetType into runSpeed and a status before Move uses that speed. SetStatus is
 * the one place that drives the animator, and SetOccupation swaps the model behind it. NPCs,
 * flames and animation events act on the racer from outside these steps by changing its fields or
 * status, so the next ground rule sees their effect.
 */
#include "racers/Charactor.h"

#include <cmath>
#include <string>

#include "core/EventManager.h"
#include "core/Game.h"
#include "platform/animation/Animator.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"
#include "racers/CameraColor.h"
#include "racers/FireGO.h"
#include "racers/PatientNpc.h"
#include "racers/RacerEffects.h"
#include "racers/RobberNpc.h"
#include "support/TransformExtensions.h"

namespace racer {

namespace {

constexpr float kProbeLength = 1.1f;  // from one unit above the pivot: 0.1 below the feet
constexpr float kWalkSpeed = 4;
constexpr float kRunSpeed = 8;
constexpr float kSlowSpeed = 2;
constexpr float kBackOffSpeed = -2;

/// Animator "state" value of a racer status; -1 for statuses that leave the animator alone.
int StateValue(CharactorStatus status) {
    switch (status) {
        case CharactorStatus::IDLE:
            return 0;
        case CharactorStatus::WALK:
            return 1;
        case CharactorStatus::RUN:
            return 2;
        case CharactorStatus::DIE:
            return 4;
        case CharactorStatus::COVERMONTH:
            return 6;
        case CharactorStatus::AFRAIDBACK:
            return 5;
        case CharactorStatus::WIN_POSE:
            return 3;
        case CharactorStatus::KICK:
            return 8;
        case CharactorStatus::STABBING:
            return 9;
        default:
            return -1;
    }
}

// A part that was not found in Awake is skipped, so callers need no test of their own.
void SetShown(const engine::Ref<engine::Transform>& part, bool shown) {
    if (engine::Transform* t = part.get())
        t->gameObject().SetActive(shown);
}

std::string RoadName(int id) {
    return "road" + std::to_string(id);
}

}  // namespace

Charactor::Charactor() = default;
Charactor::~Charactor() = default;

void Charactor::Fields(engine::FieldVisitor& v) {
    v.Field("_steering", _steering, {"animator integer that selects the animation"});
    v.Field("isCanMove", isCanMove);
    v.Field("isAI", isAI);
    v.Field("charactorName", charactorName);
    v.Field("runSpeed", runSpeed, {"forward speed", "units per second"});
    v.Field("id", id, {"racer number; chooses the road \"road\"+id"});
    v.Field("occupationId", occupationId, {"-1 none, 0 firefighter, 1 doctor, 2 police"});
    v.Field("isCanChgCharactor", isCanChgCharactor);
    v.Field("meetType", meetType, {"-1 nothing met, 0 patient, 1 robber"});
}

void Charactor::Awake() {
    groundMask_ = engine::LayerMask::GetMask({kGroundLayer});
    // Built once here because Move sends the same arguments on every moving frame.
    progressArgs_ = {ObjectArg(transform())};
    FIREX = TransformExtensions::GetChildByName(transform(), "FIREX");
    FIREX1 = TransformExtensions::GetChildByName(transform(), "FIREX1");
    if (!FIREX || !FIREX1) {
        engine::Log::Warning("Charactor \"" + gameObject().name() +
                             "\": no \"FIREX\"/\"FIREX1\" below it");
    }
    characterController = gameObject().GetComponent<engine::CharacterController>();
    // The position in this list is the occupation number: SetOccupation shows animators[1] for
    // occupation 1. Reordering the models below the racer therefore changes which one an
    // occupation gets.
    animators.clear();
    for (engine::Animator* a : gameObject().GetComponentsInChildren<engine::Animator>())
        animators.emplace_back(a);
    if (animators.empty()) {
        engine::Log::Error("Charactor \"" + gameObject().name() + "\": no animated model below it");
    } else {
        // Until an occupation is chosen, status changes go to the first model.
        animator = animators.front();
    }
    SetStatus(CharactorStatus::IDLE, false);
}

// Makes this racer the target of the robbers and patients on its own road. Only direct children of
// the two containers are looked at, so an NPC nested deeper would get no target.
void Charactor::Start() {
    FindRoad();
    engine::Transform* r = road.get();
    if (r == nullptr)
        return;
    // Either container may be empty, but a road without one is a fault of the level template.
    auto container = [&](std::string_view name) {
        engine::Transform* found = TransformExtensions::GetChildByName(*r, name);
        if (found == nullptr) {
            engine::Log::Error("Charactor \"" + gameObject().name() + "\": no \"" +
                               std::string(name) + "\" below \"" + RoadName(id) + "\"");
        }
        return found;
    };
    if (engine::Transform* robbers = container("robbers")) {
        for (int i = 0; i < robbers->childCount(); ++i) {
            if (auto* npc = robbers->GetChild(i).gameObject().GetComponent<RobberNpc>())
                npc->setTarget(*this);
        }
    }
    if (engine::Transform* patients = container("patients")) {
        for (int i = 0; i < patients->childCount(); ++i) {
            if (auto* npc = patients->GetChild(i).gameObject().GetComponent<PatientNpc>())
                npc->setTarget(*this);
        }
    }
    LookUpFires();
}

void Charactor::Update() {
    // A standing computer racer has no use for the ground: only the player's racer tints the
    // sky, and the ground rule runs while moving.
    if (!isCanMove && isAI)
        return;
    // Taken before the isCanMove test, so the player's sky keeps drifting while the racer stands
    // still, for example before the start or after the finish.
    frameProbe = ProbeGround();
    TintSky(frameProbe);
    if (!isCanMove)
        return;
    // Must come before Move, which uses the runSpeed set here in the same frame.
    CheckStatus();
    Move();
}

// Keeps two failures apart: no hit at all, and a hit on ground whose tag is none of the known
// kinds, which leaves roadType empty. The ground rule stops the racer for the first and changes
// nothing for the second.
Charactor::Probe Charactor::ProbeGround() const {
    const engine::Transform& t = transform();
    const engine::Vector3 up = t.up();
    engine::RaycastHit hit;
    Probe probe;
    // The controller answers a ray beside it from the ground its moves keep listed around it.
    const engine::CharacterController* cc = characterController.get();
    if (!(cc ? cc->Raycast(t.position() + up, -up, hit, kProbeLength, groundMask_)
             : engine::Physics::Raycast(t.position() + up, -up, hit, kProbeLength, groundMask_))) {
        return probe;
    }
    probe.hit = true;
    if (engine::GameObject* ground = hit.gameObject.get())
        probe.roadType = RoadTypeOfTag(ground->tag());
    return probe;
}

void Charactor::CheckStatus() {
    ApplyGroundRule(frameProbe);
}

void Charactor::ApplyGroundRule(const Probe& probe) {
    // Tested before the held statuses below, so losing the ground replaces even those by IDLE.
    if (!probe.hit) {
        runSpeed = 0;
        SetStatus(CharactorStatus::IDLE, false);
        return;
    }
    if (charactorStatus == CharactorStatus::DIE || charactorStatus == CharactorStatus::KICK ||
        charactorStatus == CharactorStatus::STABBING) {
        runSpeed = 0;  // held until an animation event or an NPC changes the status
        return;
    }
    if (!probe.roadType)
        return;  // not one of the four ground kinds: nothing changes
    // Stored for readers outside this class as well: AIController bases its decisions on it.
    onRoadType = *probe.roadType;
    const bool none = occupationId < 0 || occupationId >= occupation::kCount;
    // Stays empty where a racer without an occupation stands on hazard ground; it then keeps its
    // previous speed and status.
    std::optional<CharactorStatus> status;
    switch (onRoadType) {
        case roadtype::kGeneral:
            runSpeed = kWalkSpeed;
            status = CharactorStatus::WALK;
            break;
        case roadtype::kFire:
            if (none)
                break;
            // Fire needs no meeting: the occupation alone decides between 8 and 2 units per
            // second.
            if (occupationId == occupation::kFirefighter) {
                runSpeed = kRunSpeed;
                status = CharactorStatus::RUN;
            } else {
                runSpeed = kSlowSpeed;
                status = CharactorStatus::COVERMONTH;
            }
            break;
        case roadtype::kPatient:
            if (none)
                break;
            if (occupationId == occupation::kDoctor) {
                // The doctor gains speed only once a patient is met; until then patient ground is
                // walked by everyone at the same pace.
                const bool met = meetType == meettype::kPatient;
                runSpeed = met ? kRunSpeed : kWalkSpeed;
                status = met ? CharactorStatus::RUN : CharactorStatus::WALK;
            } else if (meetType == meettype::kPatient) {
                runSpeed = kSlowSpeed;
                status = CharactorStatus::COVERMONTH;
            } else {
                runSpeed = kWalkSpeed;
                status = CharactorStatus::WALK;
            }
            break;
        case roadtype::kRobber:
            if (none)
                break;
            if (occupationId == occupation::kPolice) {
                if (meetType == meettype::kRobber) {
                    runSpeed = kRunSpeed;
                    status = CharactorStatus::RUN;
                } else {
                    // Eases towards walking speed instead of jumping to it. After a chase at 8, a
                    // frame of 0.02 s gives 8 + (4 - 8) * 0.02 = 7.92. The result depends on the
                    // previous runSpeed, so nothing should reset it in between.
                    runSpeed = engine::Lerp(runSpeed, kWalkSpeed, engine::Time::deltaTime());
                    status = CharactorStatus::WALK;
                }
            } else if (meetType == meettype::kRobber) {
                // Negative, so Move pushes the racer against its forward direction while it still
                // faces ahead.
                runSpeed = kBackOffSpeed;
                status = CharactorStatus::AFRAIDBACK;
            } else {
                runSpeed = kWalkSpeed;
                status = CharactorStatus::WALK;
            }
            break;
        default:
            break;
    }
    if (status)
        SetStatus(*status, false);
}

void Charactor::Move() {
    engine::Transform& t = transform();
    if (engine::CharacterController* cc = characterController.get()) {
        const engine::Vector3 forward = t.forward();
        const float len =
            std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
        // Dividing by the length makes runSpeed the true speed even if forward is not exactly of
        // unit length, and a zero vector gives no movement instead of a division by zero.
        const engine::Vector3 v = len > 0 ? forward * (runSpeed / len) : engine::Vector3(0, 0, 0);
        cc->SimpleMove(v);
    }
    if (engine::Transform* r = road.get()) {
        // Back onto the road's line: racers never drift sideways (a racer already on it is not
        // moved by the write).
        const engine::Vector3 p = t.position();
        t.setPosition({r->position().x, p.y, p.z});
    }
    // Only racer 0 reports progress, once per moving frame and after its position is final for
    // that frame.
    if (id == 0) {
        if (EventManager* bus = EventManager::Instance())
            bus->Emit(CTEventType::PLAYER_LVL_PROGRESS, progressArgs_);
    }
}

void Charactor::TintSky(const Probe& probe) {
    if (!probe.hit || isAI || !probe.roadType)
        return;
    Game* game = Game::Instance();
    if (game == nullptr)
        return;
    engine::GameObject* cameraObject = game->mainCamera.get();
    if (cameraObject == nullptr)
        return;
    engine::Camera* camera = sky_.camera.get();
    const CameraColor* colors = sky_.colors.get();
    // The components are looked up again when the main camera is another object or one of them has
    // gone. While one is missing this repeats on each call, so a component added later is picked
    // up.
    if (!(sky_.object == game->mainCamera) || camera == nullptr || colors == nullptr) {
        sky_.object = game->mainCamera;
        sky_.camera = cameraObject->GetComponent<engine::Camera>();
        sky_.colors = cameraObject->GetComponent<CameraColor>();
        camera = sky_.camera.get();
        colors = sky_.colors.get();
        if (camera == nullptr || colors == nullptr)
            return;
    }
    const engine::Color* target = nullptr;
    switch (*probe.roadType) {
        case roadtype::kGeneral:
            target = &colors->general_color;
            break;
        case roadtype::kFire:
            target = &colors->fire_color;
            break;
        case roadtype::kPatient:
            target = &colors->patient_color;
            break;
        case roadtype::kRobber:
            target = &colors->robber_color;
            break;
        default:
            return;
    }
    // The background colour shows only when the camera clears to a solid colour, so the flag is
    // set along with it.
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    // Covers a share of the remaining distance equal to the frame time, about 2 percent in a frame
    // of 0.02 s, so the colour changes quickly at first and then ever more slowly.
    camera->backgroundColor =
        engine::Lerp(camera->backgroundColor, *target, engine::Time::deltaTime());
}

// Repeating the present status does nothing unless chg is set. SetOccupation sets it because the
// newly shown model's animator has not yet been given the current state.
void Charactor::SetStatus(CharactorStatus status, bool chg) {
    if (status == charactorStatus && !chg)
        return;
    charactorStatus = status;
    const bool running = status == CharactorStatus::RUN;
    // Exactly one of the two parts is shown: FIREX1 while running, FIREX otherwise.
    SetShown(FIREX, !running);
    SetShown(FIREX1, running);
    const int value = StateValue(status);
    // A status without an animator value is still recorded and still switches the parts above;
    // only the animation stays as it was.
    if (value < 0)
        return;
    if (engine::Animator* a = animator.get())
        a->SetInteger(_steering, value);
}

// Asks for a change rather than forcing it: the same occupation, or any request while
// isCanChgCharactor is false, is dropped silently. Otherwise the steps below depend on their
// order, since the model, the animator, the status and the flames all follow from the new
// occupationId.
void Charactor::SetOccupation(int newOccupation) {
    if (newOccupation == occupationId || !isCanChgCharactor)
        return;
    if (newOccupation < 0 || newOccupation >= static_cast<int>(animators.size())) {
        // Every occupation needs its own model; an unknown number would index past them.
        engine::Log::Error("Charactor \"" + gameObject().name() + "\": no model for occupation " +
                           std::to_string(newOccupation));
        return;
    }
    occupationId = newOccupation;
    for (std::size_t i = 0; i < animators.size(); ++i) {
        if (engine::Animator* a = animators[i].get()) {
            // Shows the chosen model and hides the others, so one model is visible at a time.
            a->gameObject().SetActive(static_cast<int>(i) == occupationId);
        }
    }
    RacerEffects::SpawnOneShot("Effects/MagicBuffBlue 1", "MagicBuffBlue 1", transform().position(),
                               &transform());
    // Must precede SetStatus, which writes to whatever animator points at; the range test above
    // keeps the index valid.
    animator = animators[static_cast<std::size_t>(occupationId)];
    SetStatus(charactorStatus, true);
    FindRoad();
    // Still false if an occupation is set before Start has run, or if Start found no road. The
    // flames are needed now for the trigger switch that follows.
    if (!firesLookedUp)
        LookUpFires();
    ApplyFireTriggers();
}

// Makes the flames on this road solid for a firefighter and passable for the other occupations. It
// has to run again after each change of occupation.
void Charactor::ApplyFireTriggers() {
    for (const engine::Ref<FireGO>& fire : fires) {
        FireGO* marker = fire.get();
        if (marker == nullptr || marker->isTrigger)
            continue;  // passed through: stays a trigger
        if (auto* box = marker->gameObject().GetComponent<engine::BoxCollider>()) {
            box->setIsTrigger(occupationId != occupation::kFirefighter);
        }
    }
}

engine::Transform* Charactor::FindRoadObject() const {
    engine::GameObject* object = gameObject().scene().Find(RoadName(id));
    return object != nullptr ? &object->transform() : nullptr;
}

void Charactor::FindRoad() {
    road = FindRoadObject();
    if (!road)
        engine::Log::Error("Charactor \"" + gameObject().name() + "\": no road \"" + RoadName(id) +
                           "\"");
}

void Charactor::LookUpFires() {
    // Start may run after SetOccupation has already filled the list, so it is emptied first to
    // avoid double entries.
    fires.clear();
    firesLookedUp = true;
    engine::Transform* r = road.get();
    if (r == nullptr)
        return;
    for (FireGO* fire : r->gameObject().GetComponentsInChildren<FireGO>())
        fires.emplace_back(fire);
}

engine::Transform* Charactor::roadTransform() const {
    return road.get();
}

// Counts the listed players that have reached the end, this racer included once its own flag is
// set. Without a Game the result is 0.
int Charactor::GetRanking() const {
    int reached = 0;
    Game* game = Game::Instance();
    if (game == nullptr)
        return reached;
    for (const engine::Ref<engine::GameObject>& player : game->players) {
        engine::GameObject* object = player.get();
        if (object == nullptr)
            continue;
        if (const auto* racer = object->GetComponent<Charactor>();
            racer != nullptr && racer->isReachEnd)
            ++reached;
    }
    return reached;
}

void Charactor::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("finish"))
        OnReachFinish();
    if (other.gameObject().CompareTag("flame")) {
        // From now on ApplyFireTriggers leaves this flame alone, so it does not turn solid around
        // a racer that becomes a firefighter while passing through it.
        if (auto* fire = other.gameObject().GetComponent<FireGO>())
            fire->isTrigger = true;
    }
}

void Charactor::OnReachFinish() {
    runSpeed = 0;
    isCanMove = false;
    isReachEnd = true;
    // isReachEnd must be set first so that the racer counts itself: with two already home it gets
    // 3, and the first one home gets 1.
    ranking = GetRanking();
    Game* game = Game::Instance();
    if (!isAI && game != nullptr) {
        if (engine::FollowCamera* follow = game->cineCamera1.get()) {
            // Releases the camera from the player's racer, so it no longer follows the racer or
            // its turn. Computer racers must not touch it.
            follow->Follow.reset();
            follow->LookAt.reset();
        }
    }
    engine::Tween turn =
        engine::Tweens::Rotate(transform(), {0, 180, 0}, 0.5f, engine::RotateMode::Fast);
    turn.SetEase(engine::Ease::Linear);
    // Kept so that OnDestroy can stop the turn if the racer goes away within the half second.
    tweenList.push_back(turn);
    // Covers the later places and also 0, the ranking without a Game. Only first place goes on to
    // the confetti and the winning pose.
    if (ranking != 1) {
        SetStatus(CharactorStatus::IDLE, false);
        return;
    }
    engine::GameObject* roadObject = gameObject().scene().Find(RoadName(id));
    engine::Transform* stripe = roadObject != nullptr ? TransformExtensions::GetChildByName(
                                                            roadObject->transform(), "colourStripe")
                                                      : nullptr;
    if (stripe == nullptr) {
        engine::Log::Error("Charactor: no \"colourStripe\" below \"" + RoadName(id) + "\"");
    } else if (engine::GameObject* confetti =
                   RacerEffects::Spawn("Effects/Effect_ConfettisFountain_up",
                                       "Effect_ConfettisFountain_up", stripe->position())) {
        confetti->setName("colour");
        if (game != nullptr)
            game->effects.emplace_back(confetti);
        if (auto* ps = confetti->GetComponent<engine::ParticleSystem>()) {
            // Stopping before playing starts the effect afresh even if it was already running.
            ps->Stop();
            ps->Play();
        }
    }
    // Reached even when the stripe or the effect could not be found, so the winner always gets its
    // pose.
    SetStatus(CharactorStatus::WIN_POSE, false);
}

// Ties game state to moments in the clips: the robber is marked as kicked when the leg lands, not
// when the kick begins. The two finish events allow changes of occupation again and leave the held
// status, so the next ground rule can set speed and status once more.
void Charactor::OnAnimationEventListener(std::string_view evtName) {
    if (evtName == "kickLeg") {
        if (RobberNpc* robber = robberNpc.get())
            robber->SetStatus(CharactorStatus::WASKICKED);
    } else if (evtName == "kick_finish" || evtName == "stabbing_finish") {
        isCanChgCharactor = true;
        SetStatus(CharactorStatus::IDLE, false);
    }
}

bool Charactor::ReceiveMessage(std::string_view message, const engine::MessageValue& value) {
    // The same name as the default in AnimationEventListener, whose relayed events arrive here;
    // changing one without the other cuts the link.
    if (message != "OnAnimationEventListener")
        return false;
    if (const auto* name = std::get_if<std::string>(&value))
        OnAnimationEventListener(*name);
    // Handled even without a string value, in which case nothing happens.
    return true;
}

void Charactor::OnDestroy() {
    // The finishing turn works on this racer's transform and must not run on after it is gone.
    for (engine::Tween& tween : tweenList)
        tween.Kill();
    tweenList.clear();
}

}  // namespace racer
