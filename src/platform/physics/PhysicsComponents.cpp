/*
 * Adds the concrete physics component types to the shared ComponentRegistry; a new one needs its
 * own Register line here, and the base Collider is not registered.
 */
#include "PhysicsComponents.h"

#include "../assets/ComponentRegistry.h"
#include "BoxCollider.h"
#include "CapsuleCollider.h"
#include "CharacterController.h"
#include "HeightfieldCollider.h"
#include "Rigidbody.h"

namespace engine {

void RegisterPhysicsComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<BoxCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<HeightfieldCollider>();
    registry.Register<CharacterController>();
    registry.Register<Rigidbody>();
}

}  // namespace engine
