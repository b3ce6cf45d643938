#pragma once
// Spawning of the racers' one-shot and celebratory effects from their templates.
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace racer {

struct RacerEffects {
    /// Loads the template at `path` through the resource loader and instantiates it at
    /// `position`, keeping the template's own rotation, under `parent` (world placement kept).
    /// A missing template is logged with its path; the result is then nullptr.
    static engine::GameObject* Spawn(std::string_view path, std::string_view assetName,
                                     const engine::Vector3& position,
                                     engine::Transform* parent = nullptr);
    /// Spawn, then add ParticleAutoDestroyed so the effect removes itself once played.
    static engine::GameObject* SpawnOneShot(std::string_view path, std::string_view assetName,
                                            const engine::Vector3& position,
                                            engine::Transform* parent = nullptr);

    RacerEffects() = delete;
};

}  // namespace racer
