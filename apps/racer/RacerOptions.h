#pragma once
// Command-line options of the game binary (the engine's own --content, --data-dir and --seed are
// read by engine::ParseApplicationOptions).
#include <optional>
#include <string>
#include <vector>

namespace racer {

struct RacerOptions {
    bool headless = false;
    bool raceOnly = false;  // one race without the display's buttons, then exit
    bool autoplay = false;  // whole levels played through the display's buttons
    int races = 3;
    bool stats = false;
    bool triple = false;  // take the reward with "ThreeButton" instead of "OneButton"
    std::string policy = "right";
    bool help = false;
};

/// Parses the game's options; nullopt and a message in `error` for an unknown option or a bad
/// value. The engine's options are accepted and skipped here.
std::optional<RacerOptions> ParseRacerOptions(const std::vector<std::string>& args,
                                              std::string& error);

/// One paragraph describing the options, for --help and errors.
std::string RacerUsage();

}  // namespace racer
