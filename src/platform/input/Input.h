#pragma once
// Input: keys, named axes and buttons (content/ProjectSettings.json "input"), and the mouse, as
// read in this frame by the current scene's InputSystem (static facade).
//
// Key names: "a".."z", "0".."9", "space", "return", "escape", "tab", "backspace", "delete",
// "up", "down", "left", "right", "left shift", "right shift", "left ctrl", "right ctrl",
// "left alt", "right alt", "f1".."f12", "[0]".."[9]" (keypad), "mouse 0".."mouse 2", and the
// punctuation keys by their character. An unknown name is logged once and reads as not pressed.
#include <string_view>

#include "../engine/Math.h"

namespace engine {

class Input {
public:
    /// Held in this frame.
    static bool GetKey(std::string_view key);
    /// Went down / up in this frame only.
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);

    /// Smoothed axis value in -1..1 (keys move towards their target at the axis's sensitivity
    /// and fall back at its gravity, per second; mouse axes are this frame's movement times
    /// the sensitivity). An unknown axis is logged once and reads 0.
    static float GetAxis(std::string_view axis);
    /// Unsmoothed: -1, 0 or 1 for key axes; the same as GetAxis for mouse axes.
    static float GetAxisRaw(std::string_view axis);
    /// Any of the button's keys held / pressed / released in this frame.
    static bool GetButton(std::string_view button);
    static bool GetButtonDown(std::string_view button);
    static bool GetButtonUp(std::string_view button);

    /// Pixels, origin bottom-left.
    static Vector2 mousePosition();
    /// Notches scrolled in this frame.
    static Vector2 mouseScrollDelta();
    /// 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// Any key or mouse button held / pressed in this frame.
    static bool anyKey();
    static bool anyKeyDown();
};

}  // namespace engine
