#pragma once
// Templates: JSON trees of scene objects. A file holds one root object:
//   { "name": "Player", "tag": "Untagged", "layer": "Default", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "CharacterController", "height": 2 }, ... ],
//     "children": [ { ... } ] }
// A scene file holds { "objects": [ ...root objects... ] }. Component settings are the fields of
// each component's Fields(); references are {"ref": "Child/Path"} relative to the template root
// or {"asset": "Effects/fireman_smoke"}. Unknown component types, bad fields and dangling
// references are load errors that name the file and the object path.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/GameObject.h"

namespace engine {

class Scene;
class Transform;

/// Builds the objects described by JSON text under `parent` (nullptr: scene root). On error,
/// logs "<source>: <object path>: <what>" and returns the objects that could be built (a bad
/// component or field skips only that component/field). `asAsset` builds an inactive, hidden
/// template object.
std::vector<GameObject*> BuildFromJsonText(Scene& scene, std::string_view text,
                                           std::string_view source, Transform* parent = nullptr,
                                           bool asAsset = false);
/// Serialises a live subtree back to template JSON (used by tools and tests).
std::string ToJsonText(const GameObject& root);

struct TemplateBuildOptions {
    Transform* parent = nullptr;
    bool asAsset = false;
    /// Called for each root once the tree exists and before references are resolved (so a
    /// template can refer to itself through the ResourceStore's cache).
    std::function<void(GameObject& root)> onRootBuilt;
};
std::vector<GameObject*> BuildFromJson(Scene& scene, std::string_view text, std::string_view source,
                                       const TemplateBuildOptions& options);

/// Whether the text parses as JSON at all.
bool IsValidJson(std::string_view text);

/// An object-level template entry may also be {"template": "Effects/x", ...}: a copy of that
/// template with the entry's name, transform, active flag and components applied on top (a
/// component whose type the copy already has gets the listed fields; others are added) and its
/// children added.

}  // namespace engine
