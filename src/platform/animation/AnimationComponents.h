#pragma once
// Registration of the animation module's component types and resource kinds.

namespace engine {

class ResourceStore;

/// Registers Animator with the ComponentRegistry and, when an Application exists, the clip and
/// controller JSON kinds with its ResourceStore (see RegisterAnimationLoaders for later ones).
void RegisterAnimationComponents();

}  // namespace engine
