#pragma once
// Internal to the engine: building object trees whose lifecycle is held back until they are
// complete (templates, clones), and marking template assets. Game code uses Scene instead.
#include <cstddef>
#include <string>

#include "GameObject.h"

namespace engine {

class ObjectFactory {
public:
    /// A new root (or child of `parent`) whose subtree stays inactive until Release.
    static GameObject& CreateHeld(Scene& scene, std::string name, Transform* parent);
    /// Ends the hold: Awake/OnEnable run over the subtree if it is active.
    static void Release(GameObject& root);
    /// Turns a held subtree into a template asset: inactive and invisible to lookups for good.
    static void MarkAsset(GameObject& root);
    /// Destroys an asset subtree (the owners of assets call this; Scene::Destroy refuses).
    static void DestroyAsset(GameObject& root);
    static void SetActiveSelfQuiet(GameObject& object, bool active) { object.activeSelf_ = active; }
    /// Room for `count` more children, made at once when a builder knows how many follow.
    static void ReserveChildren(Transform& parent, std::size_t count) {
        parent.children_.reserve(parent.children_.size() + count);
    }
};

}  // namespace engine
