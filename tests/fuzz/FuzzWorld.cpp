#include "FuzzWorld.h"

#include <unistd.h>  // getpid: one data folder per fuzzing process

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fire/FireComponents.h"
#include "platform/terrain/TerrainComponents.h"
#include "ui/GameRegistration.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Files written per input go to memory when the machine has it: the preference store syncs
// every write to the disk, which would otherwise dominate the run.
fs::path TempRoot() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec))
        return "/dev/shm";
    return fs::temp_directory_path();
}

}  // namespace

FuzzWorld& FuzzWorld::Get() {
    static FuzzWorld world;
    return world;
}

FuzzWorld::FuzzWorld() {
    engine::Log::SetConsoleEnabled(false);
    root_ = TempRoot() / ("racer-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::create_directories(root_ / "data", ec);

    racer::RegisterAllComponents();
    engine::RegisterTerrainComponents();
    fire::RegisterFireComponents();

    engine::ApplicationOptions options;
    options.contentDir = RACER_FUZZ_CONTENT_DIR;
    options.dataDir = (root_ / "data").string();
    app_ = std::make_unique<engine::Application>(options);
    racer::RegisterLoaders(*app_);
    // The folder goes with the process, however it ends.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(Get().root_, ignored);
    });
}

fs::path FuzzWorld::FreshFolder() {
    const fs::path folder = root_ / "input";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return folder;
}

bool Logged(const engine::LogCapture& log, engine::LogLevel atLeast, std::string_view fragment) {
    for (const engine::LogLine& line : log.lines()) {
        if (line.level >= atLeast && line.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

void Require(bool holds, std::string_view what, const engine::LogCapture& log) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz rule broken: %.*s\nlog of this input:\n",
                 static_cast<int>(what.size()), what.data());
    for (const engine::LogLine& line : log.lines())
        std::fprintf(stderr, "  [%d] %s\n", static_cast<int>(line.level), line.text.c_str());
    std::abort();
}

}  // namespace fuzz
