// The game: registers every module's components, reads the options, loads "Scenes/Game" and
// runs it. Headless runs step at a fixed 1/300 s; a windowed runner (the renderer's) plugs in
// where a window is asked for.
#include <iostream>
#include <string>
#include <vector>

#include "HeadlessRunner.h"
#include "RacerOptions.h"
#include "Registration.h"
#include "platform/engine/Application.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<racer::RacerOptions> options = racer::ParseRacerOptions(args, error);
    if (!options) {
        std::cerr << "racer: " << error << "\n" << racer::RacerUsage();
        return 2;
    }
    if (options->help) {
        std::cout << racer::RacerUsage();
        return 0;
    }
    if (!options->headless) {
        // The windowed runner takes over here once this build has a renderer.
        std::cerr << "racer: this build cannot open a window; playing 3 races headless instead "
                     "(--headless --autoplay --races 3)\n";
        options->headless = true;
        options->autoplay = true;
        options->raceOnly = false;
        options->races = 3;
    }
    racer::RegisterAllComponents();
    engine::Application app(engine::ParseApplicationOptions(argc, argv));
    racer::RegisterLoaders(app);
    return racer::RunHeadless(app, *options, std::cout);
}
