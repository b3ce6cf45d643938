// The game: registers every module's components, reads the options, loads "Scenes/Game" and
// runs it: in a window (WindowedRunner), or headless at a fixed 1/300 s with --headless.
#include <iostream>
#include <string>
#include <vector>

#include "HeadlessRunner.h"
#include "RacerOptions.h"
#include "WindowedRunner.h"
#include "platform/engine/Application.h"
#include "platform/engine/HeapReserve.h"
#include "platform/render/DisplayOptions.h"
#include "ui/GameRegistration.h"

namespace {
/// Enough for the largest level with its racers, effects and race display (about 5.5 MB of heap at
/// its peak).
constexpr std::size_t kWorkingMemory = std::size_t(8) << 20;
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    // The window's options (--screenshot, --frames, --size) first; the rest are the game's.
    const std::optional<engine::DisplayOptions> display =
        engine::ExtractDisplayOptions(args, error);
    if (!display) {
        std::cerr << "racer: " << error << "\n" << racer::RacerUsage() << engine::DisplayUsage();
        return 2;
    }
    std::optional<racer::RacerOptions> options = racer::ParseRacerOptions(args, error);
    if (!options) {
        std::cerr << "racer: " << error << "\n" << racer::RacerUsage();
        return 2;
    }
    if (options->help) {
        std::cout << racer::RacerUsage() << engine::DisplayUsage();
        return 0;
    }
    engine::ReserveHeap(kWorkingMemory);
    racer::RegisterAllComponents();
    engine::Application app(engine::ParseApplicationOptions(argc, argv));
    racer::RegisterLoaders(app);
    // A window unless asked for a headless run (--race-only is one by nature).
    if (!options->headless && !options->raceOnly) {
        const int code = racer::RunWindowed(app, *options, *display, std::cout);
        if (code >= 0)
            return code;
        std::cerr << "racer: playing 3 races headless instead (--headless --autoplay --races 3)\n";
        options->headless = true;
        options->autoplay = true;
        options->races = 3;
    }
    return racer::RunHeadless(app, *options, std::cout);
}
