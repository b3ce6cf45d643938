#pragma once
// KeyShortcuts: the keyboard's way into the race display in the windowed game: 1, 2 and 3
// press the role buttons, Escape opens the settings window or closes the one on top. Each key
// acts through the same buttons and events a tap would.

namespace racer {

class KeyShortcuts {
public:
    /// Reads this frame's key presses (call after a step) and acts on them.
    static void AfterStep();

    /// Presses role button `index` of the race display if a player could; false otherwise.
    static bool PressRole(int index);
    /// Closes the top settings window if one is open, else opens one; false if neither worked.
    static bool ToggleSettings();
};

}  // namespace racer
