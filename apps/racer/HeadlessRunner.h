#pragma once
// HeadlessRunner: plays the Game scene without a window at a fixed step of 1/300 s: one race
// without the display's buttons (--race-only), or whole levels through them (--autoplay).
#include <iosfwd>

#include "RacerOptions.h"

namespace engine {
class Application;
}

namespace racer {

/// Fixed simulation step of every headless run, seconds.
inline constexpr float kHeadlessStep = 1.0f / 300.0f;

/// Loads "Scenes/Game" into `app` and runs the mode `options` names; race and stats lines go to
/// `out`. Returns the process exit code (0 on success).
int RunHeadless(engine::Application& app, const RacerOptions& options, std::ostream& out);

}  // namespace racer
