#pragma once
// Registration of the race display's, the window manager's and the settings panel's components.

namespace racer {

/// Registers UIManager, PopupBase, MainUI, setup and RaceHaptics with the component registry.
void RegisterUiGameComponents();

}  // namespace racer
