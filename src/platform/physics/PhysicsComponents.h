#pragma once

namespace engine {

/// Registers BoxCollider, CapsuleCollider, HeightfieldCollider, CharacterController and
/// Rigidbody with the ComponentRegistry.
void RegisterPhysicsComponents();

}  // namespace engine
