#pragma once
// Registers the component types of every module the game links (engine facilities, support,
// core, racers, race display) and the file loaders on the application's resources.

namespace engine {
class Application;
}

namespace racer {

/// Component types: process-wide, idempotent.
void RegisterAllComponents();
/// Sprite and animation file loaders on `app`'s resource store.
void RegisterLoaders(engine::Application& app);

}  // namespace racer
