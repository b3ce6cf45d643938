/*
 * Adds the fire component types to the engine's shared registry, one call per type.
 */
#include "FireComponents.h"

#include "ControlsGUI.h"
#include "FireCell.h"
#include "FireGrassRemover.h"
#include "FireGrid.h"
#include "FireIgniter.h"
#include "FireManager.h"
#include "FireNode.h"
#include "FireNodeChain.h"
#include "FireVisualManager.h"
#include "PlayerControls.h"
#include "UserGUI.h"
#include "platform/assets/ComponentRegistry.h"

namespace fire {

void RegisterFireComponents() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    // A new fire component needs its own line here and its header included above. Each call is
    // chosen by the C++ type alone, so no name string has to be kept in step.
    registry.Register<FireManager>();
    registry.Register<FireGrid>();
    registry.Register<FireCell>();
    registry.Register<FireGrassRemover>();
    registry.Register<FireNode>();
    registry.Register<FireNodeChain>();
    registry.Register<FireVisualManager>();
    registry.Register<FireIgniter>();
    registry.Register<PlayerControls>();
    registry.Register<ControlsGUI>();
    registry.Register<UserGUI>();
}

}  // namespace fire
