/*
 * Makes the camera component types known to the component registry, which is one shared instance.
 */
#include "CameraComponents.h"

#include "../assets/ComponentRegistry.h"
#include "Camera.h"
#include "FollowCamera.h"

namespace engine {

void RegisterCameraComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Camera>();
    registry.Register<FollowCamera>();
}

}  // namespace engine
