#pragma once
// The fire demo without a window: loads the demo scene, drops igniters, steps a fixed number of
// frames at 1/60 s and reports what burnt.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Math.h"

namespace firedemo {

struct HeadlessOptions {
    int frames = 1200;
    /// Igniter drop points (world x, z); empty: the terrain's centre.
    std::vector<engine::Vector2> ignite;
    /// Wind main strength and yaw in degrees (0 blows towards +z, 90 towards +x).
    std::optional<engine::Vector2> wind;
    bool detailed = false;
    /// PNG top view of the terrain's maps at the end; empty: none.
    std::string out;
};

/// Reads "--frames N", "--ignite X,Z" (repeatable), "--wind STRENGTH,DEGREES", "--detailed" and
/// "--out FILE" (other arguments are left alone); nullopt and a message in `error` when a value
/// is malformed.
std::optional<HeadlessOptions> ParseHeadlessOptions(std::span<char* const> arguments,
                                                    std::string& error);

/// Runs the demo; prints the summary line to stdout. Returns the process exit code.
int RunHeadless(const HeadlessOptions& options, engine::ApplicationOptions applicationOptions);

}  // namespace firedemo
