#pragma once
// ObjectCopier: the one deep copy behind Instantiate, for live objects and templates alike.
#include "../engine/GameObject.h"

namespace engine {

class Scene;

class ObjectCopier {
public:
    /// Copies `original`'s subtree (names, tags, layers, active flags, transforms, every
    /// component with its fields) under `parent`, with references into the subtree remapped to
    /// the copy. The copy's lifecycle is held: ObjectFactory::Release starts it.
    static GameObject& CopyHeld(Scene& scene, const GameObject& original, Transform* parent);
};

}  // namespace engine
