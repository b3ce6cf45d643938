#pragma once
// WindowedRunner: the fire demo in a window (1280 x 720 by default): the viewer moves with
// WASD or the arrows and looks with the mouse, "Fire1" (left mouse or left ctrl) drops an
// igniter, Escape quits. The simulation steps at 1/60 s as the headless run does; the headless
// options --ignite, --wind and --detailed apply here too.
#include "HeadlessRunner.h"
#include "platform/render/DisplayOptions.h"

namespace firedemo {

/// Runs the demo in a window. Returns the exit code, or -1 when no window could be opened (the
/// reason is printed to stderr).
int RunWindowed(const HeadlessOptions& options, const engine::DisplayOptions& display,
                engine::ApplicationOptions applicationOptions);

}  // namespace firedemo
