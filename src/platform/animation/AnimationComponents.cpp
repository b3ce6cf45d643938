/*
 * Hooks the animation component and its asset loaders into the engine.
 */
#include "AnimationComponents.h"

#include "../assets/ComponentRegistry.h"
#include "../engine/Application.h"
#include "Animator.h"
#include "AnimatorController.h"

namespace engine {

void RegisterAnimationComponents() {
    ComponentRegistry::Instance().Register<Animator>();
    // With no current Application, the loaders stay unregistered.
    if (Application::HasCurrent())
        RegisterAnimationLoaders(Application::Current().resources());
}

}  // namespace engine
