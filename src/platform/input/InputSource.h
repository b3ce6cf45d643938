#pragma once
// InputSource: where the input of each frame comes from (the SDL window, a script, a replay).
#include <cstdint>
#include <string>
#include <vector>

#include "../engine/Math.h"

namespace engine {

/// One input event. Screen positions are pixels with the origin at the bottom-left, y up.
struct InputEvent {
    enum class Kind : std::uint8_t {
        KeyDown,          // name: key name ("a", "left ctrl", "escape", ...)
        KeyUp,            // name
        MouseMove,        // position; delta (if zero, taken from the previous position)
        MouseButtonDown,  // button (0 left, 1 right, 2 middle); position
        MouseButtonUp,    // button; position
        MouseWheel,       // delta.y: notches, positive away from the user
        FingerDown,       // finger (source's id); position
        FingerMove,       // finger; position
        FingerUp,         // finger; position
        AxisValue,        // name: axis name; value in -1..1, held until changed (scripted sticks)
    };
    Kind kind = Kind::KeyDown;
    std::string name;
    int button = 0;
    int finger = 0;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    float value = 0;

    static InputEvent Key(std::string key, bool down);
    static InputEvent MouseMoveTo(Vector2 position, Vector2 delta = {0, 0});
    static InputEvent MouseButton(int button, bool down, Vector2 position);
    static InputEvent Finger(Kind kind, int finger, Vector2 position);
    static InputEvent Axis(std::string axis, float value);
};

class InputSource {
public:
    virtual ~InputSource() = default;
    /// Appends the events of frame `frame` (0 for the first frame after the source was set).
    virtual void Poll(long long frame, std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
