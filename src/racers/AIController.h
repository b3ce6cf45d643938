#pragma once
// AIController: drives a computer racer. It starts as firefighter or doctor and then, at most
// once per AI_THINK_TIME seconds, reconsiders its occupation from the ground kind under the
// racer, with a bias towards the occupation that suits the segment.
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace racer {

class Charactor;

class AIController final : public engine::ComponentOf<AIController> {
public:
    static constexpr std::string_view kTypeName = "AIController";

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Seconds that must pass between two decisions, drawn in [2, 3] on creation.
    float thinkTime() const { return AI_THINK_TIME; }
    /// Engine time (seconds since the application started) of the last decision.
    double lastThinkTime() const { return LastThinkTime; }
    /// Number of decisions made so far (each one a SetOccupation request).
    int decisionCount() const { return decisions_; }

private:
    void Decide();

    engine::Ref<Charactor> charactor;
    float AI_THINK_TIME = 2;
    double LastThinkTime = 0;  // double: engine time grows without bound
    int decisions_ = 0;
};

}  // namespace racer
