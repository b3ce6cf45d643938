#pragma once
// How fire components find the scene's fire manager: by the tag "Fire" first; the callers decide
// when to fall back to a scene-wide search and what to report.

namespace engine {
class Scene;
}

namespace fire {

class FireManager;

struct TaggedManagerLookup {
    /// The tag "Fire" is defined in the project settings.
    bool tagDefined = false;
    /// An active object carries the tag.
    bool taggedObjectFound = false;
    /// That object's manager (nullptr when it has none or nothing was found).
    FireManager* manager = nullptr;
};

/// The manager on the object tagged "Fire".
TaggedManagerLookup FindTaggedFireManager(engine::Scene& scene);
/// Any active fire manager of the scene.
FireManager* FindAnyFireManager(engine::Scene& scene);

}  // namespace fire
