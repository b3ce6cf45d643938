/*
 * Gives each test its own engine application, data folder and log capture. The constructor makes
 * the folder and the capture before the application that uses them, and the destructor takes them
 * down in reverse. Tests then move time forward through Step or StepSeconds.
 */
#include "TestWorld.h"

#include <unistd.h>  // mkdtemp
#include <cstdlib>
#include <iostream>

TestWorld::TestWorld() : TestWorld(engine::ApplicationOptions{}) {}

TestWorld::TestWorld(engine::ApplicationOptions options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "racer-test-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so pattern holds the real folder
    // name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary data folder";
    }
    dataDir_ = pattern;
    engine::Log::SetConsoleEnabled(false);
    // Created before the application, so that lines logged during its start are captured too.
    log_ = std::make_unique<engine::LogCapture>();
    engine::RegisterEngineComponents();
    options_ = Complete(std::move(options));
    app_ = std::make_unique<engine::Application>(options_);
}

TestWorld::~TestWorld() {
    // The application goes first, while its data folder and the log capture still exist.
    app_.reset();
    log_.reset();
    engine::Log::SetConsoleEnabled(true);
    std::error_code ec;
    // The overload with an error code does not throw when a file cannot be removed, which matters
    // in a destructor.
    std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::TearDown() {
    if (!HasFailure() || !log_)
        return;
    std::cerr << "---- log of the failed test ----\n";
    for (const engine::LogLine& line : log_->lines()) {
        const char* level = line.level == engine::LogLevel::Error     ? "Error: "
                            : line.level == engine::LogLevel::Warning ? "Warning: "
                                                                      : "";
        std::cerr << level << line.text << "\n";
    }
}

engine::ApplicationOptions TestWorld::Complete(engine::ApplicationOptions options) const {
    if (options.contentDir.empty())
        options.contentDir = RACER_TEST_CONTENT_DIR;
    if (options.dataDir.empty())
        options.dataDir = dataDir_.string();
    return options;
}

void TestWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        app_->Step(dt);
}

void TestWorld::StepSeconds(float seconds, float dt) {
    // The tiny slack keeps rounding in the summed frame times from costing an extra frame.
    const double end = app_->unscaledTime + seconds - 1e-9;
    while (app_->unscaledTime < end)
        app_->Step(dt);
}

engine::GameObject& TestWorld::Create(std::string name, engine::GameObject* parent) {
    return scene().CreateGameObject(std::move(name),
                                    parent != nullptr ? &parent->transform() : nullptr);
}

void TestWorld::Restart() {
    Restart(options_);
}

void TestWorld::Restart(engine::ApplicationOptions options) {
    // The old application is gone before the new one opens the data folder. Options with an empty
    // dataDir get the same folder again, so saved preferences carry over, and log_ keeps the lines
    // of both runs.
    app_.reset();
    options_ = Complete(std::move(options));
    app_ = std::make_unique<engine::Application>(options_);
}
