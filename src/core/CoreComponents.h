#pragma once
// Registration of the game core's components.

namespace racer {

/// Registers GameLaunch, Game, EventManager, ResManager, SaveManager and DataManager.
void RegisterCoreComponents();

}  // namespace racer
