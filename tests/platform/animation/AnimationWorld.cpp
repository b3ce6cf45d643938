/*
 * Runs a real application on temporary folders of its own: the constructor creates them, starts
 * the application and registers the animation components, WriteJson adds content files for the
 * store to load, and the destructor removes everything.
 */
#include "AnimationWorld.h"

#include <fstream>
#include <random>

#include "platform/animation/AnimationComponents.h"

namespace engine::testing {

AnimationWorld::AnimationWorld() {
    std::random_device device;
    root_ = std::filesystem::temp_directory_path() / ("animation-test-" + std::to_string(device()));
    std::filesystem::create_directories(root_ / "content");
    std::filesystem::create_directories(root_ / "data");
    std::filesystem::copy_file(std::filesystem::path(RACER_CONTENT_DIR) / "ProjectSettings.json",
                               root_ / "content" / "ProjectSettings.json");
    ApplicationOptions options;
    options.contentDir = (root_ / "content").string();
    options.dataDir = (root_ / "data").string();
    app_ = std::make_unique<Application>(options);
    Log::SetConsoleEnabled(false);
    RegisterAnimationComponents();
}

AnimationWorld::~AnimationWorld() {
    // Members are destroyed only after this body, so without the reset the application would
    // outlive its folders.
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void AnimationWorld::WriteJson(std::string_view path, std::string_view text) {
    const auto file = root_ / "content" / (std::string(path) + ".json");
    // A path such as Anim/kneel needs its Anim folder first, since ofstream creates no folders.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void AnimationWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        app_->Step(dt);
}

}  // namespace engine::testing
