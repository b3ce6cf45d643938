#pragma once
// CoreWorld: a headless application for the game core's tests: a fresh temporary data folder (or
// a given one, to "restart" over stored data), the repo's content or a test's own content folder,
// a seeded random stream, fixed frame steps and captured logs.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace racer::test {

/// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// Writes `text` to `relative` under the folder (parents made).
    void Write(std::string_view relative, std::string_view text) const;

private:
    std::string path_;
};

struct CoreWorldOptions {
    std::string contentDir;  // empty: the repo's content
    std::string dataDir;     // empty: a fresh temporary folder
    std::string platform;    // empty: this build's
    std::uint64_t seed = 7;

    CoreWorldOptions& content(std::string dir) {
        contentDir = std::move(dir);
        return *this;
    }
    CoreWorldOptions& data(std::string dir) {
        dataDir = std::move(dir);
        return *this;
    }
    CoreWorldOptions& on(std::string name) {
        platform = std::move(name);
        return *this;
    }
};

class CoreWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit CoreWorld(CoreWorldOptions options = {});
    ~CoreWorld();
    CoreWorld(const CoreWorld&) = delete;
    CoreWorld& operator=(const CoreWorld&) = delete;

    engine::Application& app() { return *app_; }
    engine::Scene& scene() { return app_->scene(); }
    engine::LogCapture& logs() { return *logs_; }
    const std::string& dataDir() const { return dataDir_; }

    void Step(int frames = 1);
    /// Steps whole frames until at least `seconds` of game time have passed.
    void StepSeconds(float seconds);
    /// Ends the application now (the next world may start over the same data folder).
    void Shutdown();

private:
    std::unique_ptr<TempDir> ownData_;
    std::string dataDir_;
    std::unique_ptr<engine::LogCapture> logs_;
    std::unique_ptr<engine::Application> app_;
};

/// Every component type the core tests use: the engine's, services', support's and core's.
void RegisterTestComponents();

}  // namespace racer::test
