#pragma once
// Registration of the racers' components with the component registry.

namespace racer {

/// Registers Charactor, PlayerCharactor, PlayerController, AIController, PatientNpc, RobberNpc,
/// FireGO, FireWater, AnimationEventListener, AnimatorCtrl (and CameraColor when it lives here).
void RegisterRacersComponents();

}  // namespace racer
