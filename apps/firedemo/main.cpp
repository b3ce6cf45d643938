// The fire demo: a terrain, a fire manager and burnable objects; igniters start fires.
//   firedemo --headless --frames N [--seed S] [--ignite X,Z]... [--wind STRENGTH,DEGREES]
//            [--detailed] [--out burn.png]
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "HeadlessRunner.h"

int main(int argc, char** argv) {
    const std::span<char* const> arguments(argv + 1,
                                           static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    bool headless = false;
    for (const char* argument : arguments)
        headless = headless || std::string_view(argument) == "--headless";
    if (!headless) {
        std::fprintf(
            stderr,
            "firedemo: the windowed mode is not available in this build; run with --headless\n");
        return 2;
    }
    std::string error;
    const auto options = firedemo::ParseHeadlessOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "firedemo: %s\n", error.c_str());
        return 2;
    }
    return firedemo::RunHeadless(*options, engine::ParseApplicationOptions(argc, argv));
}
