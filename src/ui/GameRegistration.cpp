/*
 * Gathers the start-up registration of the whole game: one function calls the component
 * registration of each module, engine modules first and the game's own after them, and the other
 * adds the UI and animation file loaders to an application's resources. A new module with
 * components needs its call added here.
 */
#include "GameRegistration.h"

#include "UiGameComponents.h"
#include "core/CoreComponents.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/camera/CameraComponents.h"
#include "platform/engine/Application.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/services/ServicesComponents.h"
#include "platform/ui/UiComponents.h"
#include "racers/RacersComponents.h"
#include "support/SupportComponents.h"

namespace racer {

void RegisterAllComponents() {
    engine::RegisterEngineComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterCameraComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterParticleComponents();
    engine::RegisterUiComponents();
    engine::RegisterServicesComponents();
    RegisterSupportComponents();
    RegisterCoreComponents();
    RegisterRacersComponents();
    RegisterUiGameComponents();
}

// The loaders go into the resource store of the given application, so a second Application needs
// its own call.
void RegisterLoaders(engine::Application& app) {
    engine::RegisterUiLoaders(app.resources());
    engine::RegisterAnimationLoaders(app.resources());
}

}  // namespace racer
