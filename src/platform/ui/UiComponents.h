#pragma once
// Registration of the interface module: its component types and its sprite file loader.

namespace engine {

class ResourceStore;

/// Registers Canvas, RectTransform, Image, Text, Button, Slider and CanvasGroup; when an
/// Application exists, also registers the ".png" loader on its resources.
void RegisterUiComponents();
/// Registers the ".png" loader (one Sprite per PNG file) on a resource store.
void RegisterUiLoaders(ResourceStore& resources);

}  // namespace engine
