#pragma once
// SdlInput: turns SDL events into InputEvents for an InputSystem (the window code calls it for
// each polled SDL event). Keys get the names Input.h lists; positions are flipped to a
// bottom-left origin; finger ids are mapped to small indices.
#include <cstdint>
#include <vector>

#include "../engine/Math.h"

union SDL_Event;

namespace engine {

class InputSystem;

class SdlInput {
public:
    /// Queues the translation of `event` (events that are not input are ignored) into `input`.
    /// `screenSize` is the window's size in pixels (finger coordinates are normalised by SDL).
    void Feed(InputSystem& input, const SDL_Event& event, Vector2 screenSize);

private:
    int FingerIndex(std::int64_t sdlFinger, bool release);
    std::vector<std::int64_t> fingers_;  // SDL finger id by index; 0 marks a free index
};

}  // namespace engine
