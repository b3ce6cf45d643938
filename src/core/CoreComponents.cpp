/*
 * Adds the game core's component types to the engine's shared registry, one call per type, so a
 * new core component needs its own line here as well as its include.
 */
#include "core/CoreComponents.h"

#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/Game.h"
#include "core/GameLaunch.h"
#include "core/ResManager.h"
#include "core/SaveManager.h"
#include "platform/assets/ComponentRegistry.h"

namespace racer {

void RegisterCoreComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<GameLaunch>();
    registry.Register<Game>();
    registry.Register<EventManager>();
    registry.Register<ResManager>();
    registry.Register<SaveManager>();
    registry.Register<DataManager>();
}

}  // namespace racer
