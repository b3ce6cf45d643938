/*
 * Zeroes a scene's fire totals whenever a scene is loaded, and fetches them from the scene's
 * systems.
 */
#include "FireStatistics.h"

#include "platform/engine/Scene.h"

namespace fire {

void FireStatistics::OnSceneLoaded(engine::Scene& scene) {
    (void)scene;
    cellsSwitchedOff = nodesBurntOut = objectsDestroyed = objectsReplaced = 0;
}

FireStatistics& FireStatistics::Of(engine::Scene& scene) {
    return scene.System<FireStatistics>();
}

}  // namespace fire
