/*
 * Makes the interface component types known to the shared ComponentRegistry and puts the sprite
 * loaders on a resource store.
 */
#include "UiComponents.h"

#include "../assets/ComponentRegistry.h"
#include "../engine/Application.h"
#include "Button.h"
#include "Canvas.h"
#include "CanvasGroup.h"
#include "Image.h"
#include "RectTransform.h"
#include "Slider.h"
#include "SpriteAtlas.h"
#include "Text.h"

namespace engine {

void RegisterUiComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register<Canvas>();
    registry.Register<RectTransform>();
    registry.Register<Image>();
    registry.Register<Text>();
    registry.Register<Button>();
    registry.Register<Slider>();
    registry.Register<CanvasGroup>();
    // Without a current Application there is no store to reach from here; RegisterUiLoaders must
    // then be called with one.
    if (Application::HasCurrent())
        RegisterUiLoaders(Application::Current().resources());
}

void RegisterUiLoaders(ResourceStore& resources) {
    RegisterSpriteLoader(resources);
}

}  // namespace engine
