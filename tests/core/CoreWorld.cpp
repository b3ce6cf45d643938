/*
 * Supplies core tests with a temporary folder and a running application with all the component
 * groups they use. CoreWorld picks the data folder, starts the log capture, registers the
 * components, and only then builds the application and adds the UI loaders to it. Steps use the
 * fixed frame time kDt.
 */
#include "CoreWorld.h"

#include <cstdlib>
#include <fstream>

#include "core/CoreComponents.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/camera/CameraComponents.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/services/ServicesComponents.h"
#include "platform/ui/UiComponents.h"
#include "support/SupportComponents.h"

namespace racer::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "racer-core-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    // On failure the path stays empty, and the destructor then removes nothing.
    path_ = made != nullptr ? std::string(made) : std::string();
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view relative, std::string_view text) const {
    const std::filesystem::path file = std::filesystem::path(path_) / std::string(relative);
    // Lets a test write nested paths: "a/b.txt" first creates the folder "a".
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends as given, and the temporary stream closes with the statement, so
    // the file is complete on return.
    std::ofstream(file, std::ios::binary) << text;
}

void RegisterTestComponents() {
    engine::RegisterEngineComponents();
    engine::RegisterParticleComponents();
    engine::RegisterUiComponents();
    engine::RegisterCameraComponents();
    engine::RegisterServicesComponents();
    RegisterSupportComponents();
    RegisterCoreComponents();
}

CoreWorld::CoreWorld(CoreWorldOptions options) {
    // Only a folder made here is removed with the world; one passed in is left alone, so a later
    // world can start over the same data.
    if (options.dataDir.empty()) {
        ownData_ = std::make_unique<TempDir>();
        dataDir_ = ownData_->path();
    } else {
        dataDir_ = options.dataDir;
    }
    logs_ = std::make_unique<engine::LogCapture>();
    // Setting RACER_TEST_LOG to any value shows the log on the console.
    engine::Log::SetConsoleEnabled(std::getenv("RACER_TEST_LOG") != nullptr);
    RegisterTestComponents();
    engine::ApplicationOptions app;
    app.contentDir =
        options.contentDir.empty() ? std::string(RACER_CONTENT_DIR) : options.contentDir;
    app.dataDir = dataDir_;
    app.platform = options.platform;
    app.seed = options.seed;
    app_ = std::make_unique<engine::Application>(app);
    // The loaders go into the application's own resource store, so this has to follow its
    // creation.
    engine::RegisterUiLoaders(app_->resources());
}

CoreWorld::~CoreWorld() {
    Shutdown();
}

void CoreWorld::Shutdown() {
    // Calling this twice does no harm, as the destructor does after an explicit Shutdown, but no
    // step may follow it. An own data folder remains until the world is destroyed.
    app_.reset();
}

void CoreWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        app_->Step(kDt);
}

void CoreWorld::StepSeconds(float seconds) {
    const double end = app_->time + seconds;
    // The margin stops rounding from adding a frame at the end.
    while (app_->time + 1e-6 < end)
        app_->Step(kDt);
}

}  // namespace racer::test
