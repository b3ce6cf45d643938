#pragma once
// Charactor: the racer component shared by the player's and the computer racers. Every frame it
// probes the ground kind under it, sets its speed and animation status from the ground kind, its
// occupation and what the road's NPCs report (`meetType`), and runs straight down its road.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CallBack.h"
#include "core/IRacer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"
#include "racers/CharactorStatus.h"

namespace engine {
class Animator;
class Camera;
class CharacterController;
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace racer {

class CameraColor;
class FireGO;
class RobberNpc;

class Charactor : public engine::ComponentOf<Charactor>, public IRacer {
public:
    static constexpr std::string_view kTypeName = "Charactor";

    Charactor();
    ~Charactor() override;
    void Fields(engine::FieldVisitor& v) override;

    /// Changes occupation: shows that occupation's model, plays the change effect and makes the
    /// road's unpassed fires solid for a firefighter, triggers otherwise. Ignored for the current
    /// occupation, while `isCanChgCharactor` is false, or for a number outside 0..2.
    void SetOccupation(int occupationId) override;
    /// Enters a status and drives the animator; with `chg` false the current status is ignored.
    virtual void SetStatus(CharactorStatus status, bool chg);
    /// Number of racers of the level that have reached the end, this one included.
    int GetRanking() const;
    /// Animation events of the racer's models ("kickLeg", "kick_finish", "stabbing_finish").
    void OnAnimationEventListener(std::string_view evtName);

    // IRacer: what the level controller sets and reads.
    int RacerId() const override { return id; }
    void setRacerId(int value) override { id = value; }
    bool IsAI() const override { return isAI; }
    void setIsAI(bool value) override { isAI = value; }
    const std::string& CharactorName() const override { return charactorName; }
    void setCharactorName(std::string value) override { charactorName = std::move(value); }
    bool IsCanMove() const override { return isCanMove; }
    void setIsCanMove(bool value) override { isCanMove = value; }
    bool IsReachEnd() const override { return isReachEnd; }
    int Ranking() const override { return ranking; }
    void setRanking(int value) { ranking = value; }
    int OccupationId() const override { return occupationId; }

    /// The road "road"+id this racer runs on (set before its first frame or by SetOccupation).
    engine::Transform* roadTransform() const;
    /// The fire markers of the road, once looked up.
    const std::vector<engine::Ref<FireGO>>& roadFires() const { return fires; }

    // Engine callbacks.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;
    bool ReceiveMessage(std::string_view message, const engine::MessageValue& value) override;

    // State read and written by the drivers, the NPCs, the level controller and the display.
    engine::Ref<engine::Animator> animator;                // the model shown now
    std::vector<engine::Ref<engine::Animator>> animators;  // entry i: the model of occupation i
    engine::Ref<engine::CharacterController> characterController;
    CharactorStatus charactorStatus = CharactorStatus::NONE;
    std::vector<engine::Tween> tweenList;  // killed (not completed) when the racer is destroyed
    std::string _steering = "state";       // animator integer that selects the animation
    bool isCanMove = false;
    bool isReachEnd = false;
    bool isAI = false;
    int ranking = 1;
    std::string charactorName;
    float runSpeed = 0;  // world units per second along the racer's forward axis; < 0 backwards
    int id = 0;          // 0 player, 1 and 2 computer racers; chooses the road "road"+id
    int occupationId = occupation::kNone;
    bool isCanChgCharactor = true;
    int meetType = meettype::kNothing;
    engine::Ref<engine::Transform> FIREX1;  // shown only while running
    engine::Ref<engine::Transform> FIREX;   // shown in every other status
    int onRoadType = roadtype::kGeneral;
    engine::Ref<RobberNpc> robberNpc;  // the robber this police racer is kicking

protected:
    /// The ground rule: speed and status from the probed ground kind (runs while isCanMove).
    virtual void CheckStatus();

private:
    struct Probe {
        bool hit = false;
        std::optional<int> roadType;  // road type of the tag hit; empty for other tags
    };
    /// One ray from one unit above the pivot, 1.1 units down, against the layer "ground".
    Probe ProbeGround() const;
    void ApplyGroundRule(const Probe& probe);
    void Move();
    void TintSky(const Probe& probe);
    void FindRoad();
    void LookUpFires();
    void OnReachFinish();
    void ApplyFireTriggers();
    engine::Transform* FindRoadObject() const;

    engine::Ref<engine::Transform> road;
    std::vector<engine::Ref<FireGO>> fires;
    bool firesLookedUp = false;
    Probe frameProbe;  // the probe of the current frame, shared by the sky colour and the rule
    // The level's camera object and its components, looked up again only when the object
    // changes or a component is gone (the sky is tinted every frame).
    struct SkyCamera {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Camera> camera;
        engine::Ref<CameraColor> colors;
    };
    SkyCamera sky_;
    std::uint32_t groundMask_ = 0;
    EventArgs progressArgs_;  // [this racer's transform], built once: emitting allocates nothing
};

}  // namespace racer
