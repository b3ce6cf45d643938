#pragma once
// Application: one running program: its scene, clock, random stream, resources, preferences
// and input. Static facades (Time, Random, Physics, Input, ...) act on Application::Current().
#include <cassert>  // Current() on no application is a programming error
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Random.h"

namespace engine {

class InputSystem;
class PreferenceStore;
class ResourceStore;
class Scene;
class TagsAndLayers;

struct ApplicationOptions {
    /// Root of the content folder; empty: RACER_CONTENT_DIR, else the build's content folder.
    std::string contentDir;
    /// Folder of the preference file and other per-user data; empty: RACER_DATA_DIR, else
    /// SDL_GetPrefPath.
    std::string dataDir;
    std::uint64_t seed = 1;
    /// "Android", "IPhonePlayer", "StandaloneWindows", "LinuxPlayer", ...; empty: this build's.
    std::string platform;
};

/// Reads "--content DIR", "--data-dir DIR" and "--seed S" into options; other arguments are
/// left for the app.
ApplicationOptions ParseApplicationOptions(int argc, char** argv);

class Application;
namespace detail {
/// The application Current() answers (the facades read it on every call, so it is inline).
extern Application* gCurrentApplication;
}  // namespace detail

class Application {
public:
    explicit Application(ApplicationOptions options = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The application made last and still alive; programming error if none.
    static Application& Current() {
        assert(detail::gCurrentApplication != nullptr && "no Application exists");
        return *detail::gCurrentApplication;
    }
    static bool HasCurrent() { return detail::gCurrentApplication != nullptr; }

    /// One frame of dt seconds (unscaled). The frame order:
    ///  1. time advances (scaled by timeScale, unscaled too); input and touch events are read
    ///     (FramePhase::Input systems);
    ///  2. Start for components that have not started;
    ///  3. physics: bodies step, then contact and trigger enter events are delivered
    ///     (FramePhase::Physics);
    ///  4. Update;
    ///  5. routines waiting for a frame, for seconds or for a condition resume;
    ///  6. tweens advance (FramePhase::Tweens);
    ///  7. animators advance: clip events fire, root-motion callbacks (FramePhase::Animation);
    ///  8. LateUpdate;
    ///  9. particle systems advance with their collision, trigger and stopped callbacks
    ///     (FramePhase::Particles);
    /// 10. render, only when a renderer is attached (FramePhase::Render);
    /// 11. end-of-frame routines resume;
    /// 12. deferred destruction.
    void Step(float dt);

    /// Runs every OnApplicationQuit and marks the app as quitting; the caller's loop ends.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    bool isQuitting() const { return quitting_; }
    /// True while the destructor tears the scene down: scene() is gone, nothing may be created.
    bool isTearingDown() const { return tearingDown_; }

    /// The app was sent to the background / brought back (SDL_APP_WILLENTERBACKGROUND...).
    void SetFocus(bool shown);
    /// Subscribers told of SetFocus, in subscription order.
    int AddFocusListener(std::function<void(bool shown)> listener);
    void RemoveFocusListener(int id);

    const std::string& platform() const { return platform_; }
    const ApplicationOptions& options() const { return options_; }
    const std::string& contentDir() const { return contentDir_; }
    const std::string& dataDir() const { return dataDir_; }
    /// The raw data folder that ships with the app (asset bundles): content/StreamingAssets.
    std::string streamingAssetsPath() const;

    Scene& scene() { return *scene_; }
    ResourceStore& resources() { return *resources_; }
    PreferenceStore& preferences();
    TagsAndLayers& tagsAndLayers() { return *tagsAndLayers_; }
    RandomStream& random() { return random_; }

    // Clock state (read through Time).
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    float timeScale = 1;
    long long frameCount = 0;
    int targetFrameRate = -1;

private:
    ApplicationOptions options_;
    std::string platform_;
    std::string contentDir_;
    std::string dataDir_;
    RandomStream random_;
    std::unique_ptr<TagsAndLayers> tagsAndLayers_;
    std::unique_ptr<ResourceStore> resources_;
    std::unique_ptr<PreferenceStore> preferences_;  // opened on first use
    std::unique_ptr<Scene> scene_;
    std::vector<std::pair<int, std::function<void(bool)>>> focusListeners_;
    int nextFocusListener_ = 1;
    bool quitRequested_ = false;
    bool quitting_ = false;
    bool tearingDown_ = false;
    Application* previous_ = nullptr;
};

}  // namespace engine
