#pragma once
// DisplayOptions: the command-line options of the windowed mode that both apps share:
//   --screenshot FILE   save the last frame as PNG (with --frames; alone it means one frame)
//   --frames N          draw exactly N frames at a fixed game time per frame, then exit
//   --size WxH          window size in points (default: the app's)
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DisplayOptions {
    std::string screenshot;
    int frames = 0;
    int width = 0;  // 0: the app's default
    int height = 0;
};

/// Takes the display options out of `args` (the rest stays, in order); nullopt and a message in
/// `error` for a missing or malformed value.
std::optional<DisplayOptions> ExtractDisplayOptions(std::vector<std::string>& args,
                                                    std::string& error);
/// The lines describing the options, for --help.
std::string DisplayUsage();

}  // namespace engine
