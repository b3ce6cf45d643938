#pragma once

namespace engine {

/// Registers Camera and FollowCamera with the ComponentRegistry.
void RegisterCameraComponents();

}  // namespace engine
