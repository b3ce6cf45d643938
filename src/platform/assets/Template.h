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
std::vector<GameObject*> BuildFromJsonText(Scene& scene, std::string_view text, std::string_view source,
                                           Transform* parent = nullptr, bool asAsset = false);
/// Serialises a live subtree back to template JSON (used by tools and tests).
std::string ToJsonText(const GameObject& root);

}  // namespace engine
