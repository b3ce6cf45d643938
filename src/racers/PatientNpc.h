#pragma once
// PatientNpc: a patient on a "patient" segment. When its racer comes in sight and reach it
// reports `meetType` 0; a doctor makes it run ahead to its end marker, timed so the doctor
// catches it there (kneel, STABBING, green cloud); any other occupation is kept slow while the
// patient backs away in front of it until it vanishes at its end marker.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "racers/CharactorStatus.h"
#include "racers/RoadNpc.h"

namespace engine {
class Animator;
class CharacterController;
class Transform;
}  // namespace engine

namespace racer {

class Charactor;

class PatientNpc final : public engine::ComponentOf<PatientNpc> {
public:
    static constexpr std::string_view kTypeName = "PatientNpc";

    void Fields(engine::FieldVisitor& v) override;

    /// Stores the racer of the road and gives the animator a random speed in [0.8, 1].
    void setTarget(Charactor& target);
    /// Animation events of the patient's model ("kneele_finish").
    void OnAnimationEventListener(std::string_view evtName);

    void Awake() override;
    void Update() override;
    bool ReceiveMessage(std::string_view message, const engine::MessageValue& value) override;

    CharactorStatus status() const { return charactorStatus; }
    bool caught() const { return isCaught; }
    int idleValue() const { return idle; }
    int walkValue() const { return walk; }
    const engine::Vector3& endPos() const { return road_endPos; }

    engine::Ref<Charactor> target;
    engine::Ref<engine::Transform> road;  // holds the markers "startPos" and "endPos"
    engine::Vector3 cloudPos{0, 0, 0};    // offset of the vanishing cloud from the patient

private:
    void SetStatus(CharactorStatus status);
    /// A patient standing at `at` has reached its end marker.
    bool IsCatchTarget(const engine::Vector3& at) const;
    void Vanish(const engine::Vector3& cloudPosition);

    engine::Ref<engine::Animator> animator;
    RoadNpc::Heading heading_;  // the rotation of a flight or run along the racer's heading
    engine::Ref<engine::CharacterController> characterController;
    CharactorStatus charactorStatus = CharactorStatus::NONE;
    std::string _steering = "state";
    float attackRange = 2;
    engine::Vector3 road_startPos{0, 0, 0};
    engine::Vector3 road_endPos{0, 0, 0};
    std::vector<int> states{1, 5, 6};
    int idle = -1;
    int walk = -1;
    bool isCaught = false;
};

}  // namespace racer
