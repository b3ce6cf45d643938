/*
 * Hands the racers' component types to the registry singleton in a single call, one type after
 * another.
 */
#include "racers/RacersComponents.h"

#include "platform/assets/ComponentRegistry.h"
#include "racers/AIController.h"
#include "racers/AnimationEventListener.h"
#include "racers/AnimatorCtrl.h"
#include "racers/CameraColor.h"
#include "racers/Charactor.h"
#include "racers/FireGO.h"
#include "racers/FireWater.h"
#include "racers/PatientNpc.h"
#include "racers/PlayerCharactor.h"
#include "racers/PlayerController.h"
#include "racers/RobberNpc.h"

namespace racer {

// This list is all that ties a type to the registry here: a new racer component needs both its
// header included above and its own Register line, or this call leaves it out.
void RegisterRacersComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Charactor>();
    registry.Register<PlayerCharactor>();
    registry.Register<PlayerController>();
    registry.Register<AIController>();
    registry.Register<PatientNpc>();
    registry.Register<RobberNpc>();
    registry.Register<FireGO>();
    registry.Register<FireWater>();
    registry.Register<AnimationEventListener>();
    registry.Register<AnimatorCtrl>();
    registry.Register<CameraColor>();
}

}  // namespace racer
