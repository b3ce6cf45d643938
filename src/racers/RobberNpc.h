#pragma once
// RobberNpc: a robber on a "robber" segment. It sees its racer from 9 units and reports
// `meetType` 1; it flees from a police officer, timed to be caught just past its end marker,
// and is kicked down there; it walks straight at any other occupation and, once within 1 unit,
// slashes it: the racer dies and, for the player's racer, the race is over.
#include <string>
#include <string_view>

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

class RobberNpc final : public engine::ComponentOf<RobberNpc> {
public:
    static constexpr std::string_view kTypeName = "RobberNpc";

    void Fields(engine::FieldVisitor& v) override;

    /// Stores the racer of the road and gives the animator a random speed in [0.8, 1].
    void setTarget(Charactor& target);
    /// Enters a status; a repeated status is ignored except RUN, which is applied again.
    void SetStatus(CharactorStatus status);
    /// Animation events ("run_finish", "run1_finish", "wasKiced_finish", "slash", "slash_finish").
    void OnAnimationEventListener(std::string_view evtName);

    void Awake() override;
    void Update() override;
    bool ReceiveMessage(std::string_view message, const engine::MessageValue& value) override;

    CharactorStatus status() const { return charactorStatus; }
    bool caught() const { return isCaught; }
    int runCycles() const { return runCount; }
    const engine::Vector3& endPos() const { return road_endPos; }

    engine::Ref<engine::CharacterController> characterController;
    engine::Ref<engine::Transform> road;  // holds the markers "startPos" and "endPos"

private:
    engine::Ref<engine::Animator> animator;
    RoadNpc::Heading heading_;  // the rotation of a flight or run along the racer's heading
    engine::Ref<Charactor> target;
    CharactorStatus charactorStatus = CharactorStatus::NONE;
    std::string _steering = "state";
    float attackRange = 9;
    float catchDis = 1;
    engine::Vector3 road_startPos{0, 0, 0};
    engine::Vector3 road_endPos{0, 0, 0};
    bool isCaught = false;
    int runCount = 0;
};

}  // namespace racer
