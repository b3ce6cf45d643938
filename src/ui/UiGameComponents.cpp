/*
 * Adds the UI component types to the one shared ComponentRegistry; a new type in this group needs
 * its own Register line here.
 */
#include "ui/UiGameComponents.h"

#include "platform/assets/ComponentRegistry.h"
#include "ui/MainUI.h"
#include "ui/PopupBase.h"
#include "ui/RaceHaptics.h"
#include "ui/UIManager.h"
#include "ui/setup.h"

namespace racer {

void RegisterUiGameComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<UIManager>();
    registry.Register<PopupBase>();
    registry.Register<MainUI>();
    registry.Register<setup>();
    registry.Register<RaceHaptics>();
}

}  // namespace racer
