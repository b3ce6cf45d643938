// The fire demo: a terrain, a fire manager and burnable objects; igniters start fires.
//   firedemo --headless --frames N [--seed S] [--ignite X,Z]... [--wind STRENGTH,DEGREES]
//            [--detailed] [--out burn.png]
//   firedemo [--screenshot FILE] [--frames N] [--size WxH] [--ignite X,Z]... (a window)
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HeadlessRunner.h"
#include "WindowedRunner.h"

int main(int argc, char** argv) {
    const std::span<char* const> arguments(argv + 1,
                                           static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    bool headless = false;
    for (const char* argument : arguments)
        headless = headless || std::string_view(argument) == "--headless";
    if (!headless) {
        // The window's options first; the rest (--ignite, --wind, ...) as the headless run reads
        // them.
        std::vector<std::string> rest(arguments.begin(), arguments.end());
        std::string error;
        const auto display = engine::ExtractDisplayOptions(rest, error);
        std::vector<char*> others;
        for (std::string& argument : rest)
            others.push_back(argument.data());
        const auto options = display ? firedemo::ParseHeadlessOptions(others, error) : std::nullopt;
        if (!options) {
            std::fprintf(stderr, "firedemo: %s\n", error.c_str());
            return 2;
        }
        const int code =
            firedemo::RunWindowed(*options, *display, engine::ParseApplicationOptions(argc, argv));
        if (code >= 0)
            return code;
        std::fprintf(stderr, "firedemo: run with --headless where no window can open\n");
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
