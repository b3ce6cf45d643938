/*
 * Runs an application in a randomly named temporary folder, steps it frame by frame and removes
 * the folder at the end.
 */
#include "TweenWorld.h"

#include <cmath>
#include <random>
#include <string>

namespace engine::testing {

TweenWorld::TweenWorld() {
    std::random_device device;
    dataDir_ = std::filesystem::temp_directory_path() / ("tween-test-" + std::to_string(device()));
    std::filesystem::create_directories(dataDir_);
    ApplicationOptions options;
    options.contentDir = RACER_CONTENT_DIR;
    options.dataDir = dataDir_.string();
    options.seed = 7;
    app_ = std::make_unique<Application>(options);
    Log::SetConsoleEnabled(false);
}

TweenWorld::~TweenWorld() {
    // The application must be gone before the folder it was given is deleted.
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

void TweenWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        app_->Step(dt);
}

void TweenWorld::StepSeconds(float seconds) {
    // A plain cast would lose a frame whenever the quotient lands just under a whole number.
    Step(static_cast<int>(std::lround(seconds / kDt)));
}

}  // namespace engine::testing
