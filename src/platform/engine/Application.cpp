/*
 * Sets up an application and runs its frames. The content and data folders come from the options,
 * then the environment, then a default, and the constructor builds the tags, scene and resource
 * store on top of them. Step takes the scene through one frame in a fixed order of phases. Each
 * instance makes itself the current one and puts the previous one back when destroyed, so
 * instances can nest.
 */
#include "Application.h"

#include <cassert>
#include <cstdlib>
#include <string_view>

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>

#include "../assets/ResourceStore.h"
#include "../storage/PreferenceStore.h"
#include "Log.h"
#include "Scene.h"
#include "TagsAndLayers.h"

namespace engine {

Application* detail::gCurrentApplication = nullptr;

namespace {

std::string DefaultPlatform() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(_WIN32)
    return "StandaloneWindows";
#elif defined(__APPLE__)
    return "StandaloneOSX";
#else
    return "LinuxPlayer";
#endif
}

// An unset variable and one set to nothing both give an empty string, so the caller falls through
// to its default either way.
std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string DefaultDataDir() {
    char* path = SDL_GetPrefPath("", "RoleRacer");
    if (path == nullptr) {
        Log::Error(
            "Application: no per-user data folder (SDL_GetPrefPath failed); using the working "
            "folder");
        return ".";
    }
    // Copied first, because the buffer belongs to SDL and has to go back through SDL_free.
    std::string out(path);
    SDL_free(path);
    return out;
}

}  // namespace

ApplicationOptions ParseApplicationOptions(int argc, char** argv) {
    ApplicationOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Accepts "--seed 7" and "--seed=7". The first form advances i, so the value is not read
        // as a flag in the next round. "--seed=" with nothing after it does not match and is
        // passed over without a message.
        auto value = [&](std::string_view flag) -> std::optional<std::string> {
            if (arg == flag) {
                if (i + 1 < argc)
                    return std::string(argv[++i]);
                Log::Error(std::string(flag) + " needs a value");
                return std::nullopt;
            }
            if (arg.size() > flag.size() + 1 && arg.substr(0, flag.size()) == flag &&
                arg[flag.size()] == '=') {
                return std::string(arg.substr(flag.size() + 1));
            }
            return std::nullopt;
        };
        if (auto v = value("--content")) {
            options.contentDir = *v;
        } else if (auto d = value("--data-dir")) {
            options.dataDir = *d;
        } else if (auto s = value("--seed")) {
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(s->c_str(), &end, 10);
            // strtoull stops at the first character it cannot use, so "12x" leaves end on the x,
            // and text without digits leaves it at the start. Both keep the old seed.
            if (end == s->c_str() || *end != '\0') {
                Log::Error("--seed needs a whole number, got '" + *s + "'");
            } else {
                options.seed = seed;
            }
        }
    }
    return options;
}

Application::Application(ApplicationOptions options)
    : options_(std::move(options)), random_(options_.seed) {
    previous_ = detail::gCurrentApplication;
    // Set before the members below are built, so code run by their constructors already finds this
    // application as the current one.
    detail::gCurrentApplication = this;
    platform_ = options_.platform.empty() ? DefaultPlatform() : options_.platform;
    contentDir_ = options_.contentDir;
    if (contentDir_.empty())
        contentDir_ = FromEnvironment("RACER_CONTENT_DIR");
    if (contentDir_.empty())
        contentDir_ = RACER_DEFAULT_CONTENT_DIR;
    dataDir_ = options_.dataDir;
    if (dataDir_.empty())
        dataDir_ = FromEnvironment("RACER_DATA_DIR");
    if (dataDir_.empty())
        dataDir_ = DefaultDataDir();

    tagsAndLayers_ = std::make_unique<TagsAndLayers>();
    tagsAndLayers_->Load(contentDir_ + "/ProjectSettings.json");
    scene_ = std::make_unique<Scene>(*this);
    // Built on the scene, so it has to come after it; the destructor releases the two in the same
    // order, scene first.
    resources_ = std::make_unique<ResourceStore>(*scene_, contentDir_);
}

Application::~Application() {
    tearingDown_ = true;
    // Objects first (their OnDestroy may still use assets and preferences), then the assets.
    scene_.reset();
    resources_.reset();
    preferences_.reset();
    // If another instance has become current in the meantime, the pointer is left alone.
    if (detail::gCurrentApplication == this)
        detail::gCurrentApplication = previous_;
}

// The frame order is documented on the declaration (Application.h); each numbered step below
// is the one of that list.
void Application::Step(float dt) {
    // A negative step counts as zero, so unscaledTime cannot run backwards.
    if (dt < 0)
        dt = 0;
    Scene& scene = *scene_;
    scene.SetInFrame(true);
    // 1. time and input
    unscaledDeltaTime = dt;
    // With dt 0.02 and timeScale 0.5 the scene advances 0.01. At timeScale 0 the phases still run,
    // with a step of 0, while unscaledTime and frameCount go on.
    deltaTime = dt * timeScale;
    time += deltaTime;
    unscaledTime += dt;
    ++frameCount;
    scene.RunSystems(FramePhase::Input, deltaTime);
    // 2. Start
    scene.RunStart();
    // 3. physics
    scene.RunSystems(FramePhase::Physics, deltaTime);
    // 4. Update
    scene.RunUpdate();
    // 5. routines (frame, seconds, condition)
    scene.RunRoutines(false);
    // 6. tweens, 7. animators
    scene.RunSystems(FramePhase::Tweens, deltaTime);
    scene.RunSystems(FramePhase::Animation, deltaTime);
    // 8. LateUpdate
    scene.RunLateUpdate();
    // 9. particles, 10. render
    scene.RunSystems(FramePhase::Particles, deltaTime);
    // Coming after LateUpdate, this phase sees the camera pose that FollowCamera set in the same
    // frame.
    scene.RunSystems(FramePhase::Render, deltaTime);
    // 11. end-of-frame routines
    scene.RunRoutines(true);
    // 12. deferred destruction (and a scene load asked for during the frame)
    scene.SetInFrame(false);
    scene.FlushDestroyed();
}

void Application::Quit() {
    quitRequested_ = true;
    if (quitting_)
        return;
    // Set before the handlers run: one that calls Quit again returns above instead of starting a
    // second round.
    quitting_ = true;
    scene_->RunApplicationQuit();
}

void Application::SetFocus(bool shown) {
    // Iterating the copy also means that a listener removed during the round is still called once
    // more.
    const auto listeners = focusListeners_;  // a listener may unsubscribe itself
    for (const auto& [id, listener] : listeners)
        listener(shown);
}

int Application::AddFocusListener(std::function<void(bool shown)> listener) {
    // Ids only count up, so removing with an old id cannot hit a listener added later.
    const int id = nextFocusListener_++;
    focusListeners_.emplace_back(id, std::move(listener));
    return id;
}

void Application::RemoveFocusListener(int id) {
    std::erase_if(focusListeners_, [id](const auto& entry) { return entry.first == id; });
}

std::string Application::streamingAssetsPath() const {
    return contentDir_ + "/StreamingAssets";
}

PreferenceStore& Application::preferences() {
    // Created on first use, which may be as late as an OnDestroy during teardown; the destructor
    // therefore resets it after the scene.
    if (!preferences_)
        preferences_ = std::make_unique<PreferenceStore>(dataDir_);
    return *preferences_;
}

}  // namespace engine
