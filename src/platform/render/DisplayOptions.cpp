/*
 * Splits the windowed-mode options out of a command line in one left-to-right pass: a known option
 * consumes the argument after it, and the rest are collected in order. The caller's list is
 * replaced only once the whole line has parsed, so a failure leaves it as it was and reports
 * through the error string.
 */
#include "DisplayOptions.h"

#include <charconv>

namespace engine {

namespace {

bool ParseInt(const std::string& text, int& out, int minimum) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no leading space or plus sign. A ptr short of the end catches trailing
    // text such as "12x", and ec catches empty or overflowing text; out keeps its old value on
    // failure.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < minimum)
        return false;
    out = value;
    return true;
}

}  // namespace

std::optional<DisplayOptions> ExtractDisplayOptions(std::vector<std::string>& args,
                                                    std::string& error) {
    DisplayOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool known = arg == "--screenshot" || arg == "--frames" || arg == "--size";
        if (!known) {
            rest.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like: "--screenshot --frames" names a
        // file "--frames".
        const std::string& value = args[++i];
        if (arg == "--screenshot") {
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            options.screenshot = value;
        } else if (arg == "--frames") {
            if (!ParseInt(value, options.frames, 1)) {
                error = "--frames needs a whole number of at least 1, not \"" + value + "\"";
                return std::nullopt;
            }
        } else {
            // For "640x480" x is 3, which gives 640 and 480; "640x" leaves an empty height, which
            // ParseInt refuses.
            const std::size_t x = value.find('x');
            if (x == std::string::npos || !ParseInt(value.substr(0, x), options.width, 16) ||
                !ParseInt(value.substr(x + 1), options.height, 16) || options.width > 8192 ||
                options.height > 8192) {
                error = "--size needs WIDTHxHEIGHT in points (16 to 8192), not \"" + value + "\"";
                return std::nullopt;
            }
        }
    }
    if (!options.screenshot.empty() && options.frames == 0)
        options.frames = 1;
    args = std::move(rest);
    return options;
}

std::string DisplayUsage() {
    return "  --screenshot FILE  draw the frames, save the last one as PNG and exit\n"
           "  --frames N         draw exactly N frames (1/60 s of game time each), then exit\n"
           "  --size WxH         window size (default: portrait 540x960 for the game)\n";
}

}  // namespace engine
