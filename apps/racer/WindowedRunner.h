#pragma once
// WindowedRunner: plays the Game scene in a window (portrait 540 x 960 by default): taps and
// clicks press the display's buttons, keys 1-3 pick roles, Escape toggles the settings. The
// simulation steps at the headless runs' fixed 1/300 s, so a seeded autoplay in a window plays
// the same races as one without. --frames/--screenshot draw a fixed number of 1/60 s frames.
#include <iosfwd>

#include "RacerOptions.h"
#include "platform/render/DisplayOptions.h"

namespace engine {
class Application;
}

namespace racer {

/// Runs the game in a window. Returns the exit code, or -1 when no window could be opened (the
/// reason is printed to stderr and the caller may fall back to a headless run).
int RunWindowed(engine::Application& app, const RacerOptions& options,
                const engine::DisplayOptions& display, std::ostream& out);

}  // namespace racer
