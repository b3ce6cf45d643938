/*
 * Turns the argument list into a RacerOptions in one pass from left to right, starting from the
 * struct's defaults. The first bad argument ends the pass with a message in the caller's error
 * string, and a repeated option takes its last value. Modes that clash are checked only after the
 * pass.
 */
#include "RacerOptions.h"

#include <charconv>

namespace racer {
namespace {

// Accepts a text only if all of it is one number: "3x" stops at the x, so ptr is not the end.
// Empty, overflowing and signed texts fail too, as does "0". The caller's value changes only on
// success.
bool ParsePositive(const std::string& text, int& out) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1)
        return false;
    out = value;
    return true;
}

// RunWindowed dereferences the result of ParseAutopilotMode without a check, so a name accepted
// here must be known there as well.
bool IsPolicy(const std::string& name) {
    return name == "right" || name == "wrong" || name == "random" || name == "none";
}

}  // namespace

std::optional<RacerOptions> ParseRacerOptions(const std::vector<std::string>& args,
                                              std::string& error) {
    RacerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i onto the value so that the loop does not read it as an option. The value is
        // taken whatever it looks like: "--policy --stats" hands "--stats" to IsPolicy, which
        // refuses it.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--race-only") {
            options.raceOnly = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--triple") {
            options.triple = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--races") {
            if (!value(text))
                return std::nullopt;
            if (!ParsePositive(text, options.races)) {
                error = "--races needs a whole number of at least 1, not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (arg == "--policy") {
            if (!value(text))
                return std::nullopt;
            if (!IsPolicy(text)) {
                error = "--policy must be right, wrong, random or none, not \"" + text + "\"";
                return std::nullopt;
            }
            options.policy = text;
        } else if (arg == "--seed" || arg == "--data-dir" || arg == "--content") {
            // The value has to be consumed here, or the 7 of "--seed 7" would be refused as an
            // unknown option.
            if (!value(text))
                return std::nullopt;  // the engine reads these
        } else {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    if (options.raceOnly && options.autoplay) {
        error = "--race-only and --autoplay exclude each other";
        return std::nullopt;
    }
    return options;
}

std::string RacerUsage() {
    return "usage: racer [--headless [--race-only | --autoplay --races N]] [--policy "
           "right|wrong|random|none] [--triple] [--stats] [--seed S] [--data-dir DIR] [--content "
           "DIR]\n"
           "  --headless   run without a window at a fixed step of 1/300 s; with no mode it\n"
           "               plays by itself as --autoplay does\n"
           "  --race-only  one race without the display's buttons; prints one line and exits\n"
           "  --autoplay   play N whole levels by pressing the display's buttons\n"
           "  --policy     how the autopilot picks roles (default right)\n"
           "  --triple     take a won reward three times\n"
           "  --stats      print live objects, peak memory and simulation speed at the end\n";
}

}  // namespace racer
