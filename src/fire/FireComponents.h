#pragma once
// Registration of the fire simulation's component types.

namespace fire {

/// Registers FireManager, FireGrid, FireCell, FireGrassRemover, FireNode, FireNodeChain,
/// FireVisualManager, FireIgniter, PlayerControls, ControlsGUI and UserGUI.
void RegisterFireComponents();

}  // namespace fire
