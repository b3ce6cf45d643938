/*
 * Sets up the same demo scene as the headless run, but hands the stepping to a loop that draws it
 * and takes input. The window is opened before the scene is loaded, so a machine without a display
 * is found out early and gets its own return code. Wind, detail and igniters are applied next,
 * then the renderer is attached and the loop runs until it returns a code. The frame count and
 * screenshot come from the display options; the `frames` and `out` of HeadlessOptions are not read
 * here.
 */
#include "WindowedRunner.h"

#include <cstdio>
#include <memory>
#include <string>

#include "fire/FireComponents.h"
#include "fire/FireManager.h"
#include "fire/PlayerControls.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/assets/ResourceStore.h"
#include "platform/camera/CameraComponents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowedLoop.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainComponents.h"
#include "platform/terrain/WindZone.h"
#include "platform/ui/UiComponents.h"

namespace firedemo {

namespace {

constexpr float kStep = 1.0f / 60.0f;  // the headless run's step

/// Afternoon light over open country; the land runs on past the terrain's edge to the horizon.
engine::RenderSettings DemoLook() {
    engine::RenderSettings look;
    look.groundPlane = true;
    look.groundHeight = -0.05f;
    look.groundColor = {0.36f, 0.5f, 0.24f, 1};
    look.groundTint = 0.15f;
    look.fogStart = 60;
    look.fogEnd = 260;
    look.lightDirection = {-0.5f, -0.7f, 0.5f};
    look.blobShadows = false;
    return look;
}

// With no points it succeeds at once and drops nothing, unlike the headless run, which falls back
// to the terrain's centre; here the player can start fires. The terrain and the template are
// therefore required only when points were given. A false result ends the run with code 1.
bool DropIgniters(engine::Application& app, const HeadlessOptions& options) {
    if (options.ignite.empty())
        return true;
    engine::Scene& scene = app.scene();
    engine::Terrain* terrain = scene.FindObjectOfType<engine::Terrain>();
    const fire::PlayerControls* viewer = scene.FindObjectOfType<fire::PlayerControls>();
    // The viewer's own template comes first, so these igniters match the ones the player drops;
    // the resource is the fallback.
    engine::GameObject* igniter = viewer != nullptr ? viewer->m_fireIgniter.get() : nullptr;
    if (igniter == nullptr)
        igniter = dynamic_cast<engine::GameObject*>(app.resources().Load("Fire/Igniter").get());
    if (terrain == nullptr || igniter == nullptr) {
        std::fprintf(stderr, "firedemo: no terrain or no igniter template (Fire/Igniter)\n");
        return false;
    }
    const engine::Vector3 corner = terrain->GetPosition();
    for (const engine::Vector2& point : options.ignite) {
        engine::Vector3 at(point.x, 0, point.y);
        // Base height plus sampled height plus 2, the same drop as in the headless run, so equal
        // points start from equal places.
        at.y = corner.y + terrain->SampleHeight(at) + 2.0f;
        scene.Instantiate(*igniter, at, engine::Quaternion(1, 0, 0, 0)).setName("Igniter");
    }
    return true;
}

}  // namespace

int RunWindowed(const HeadlessOptions& options, const engine::DisplayOptions& display,
                engine::ApplicationOptions applicationOptions) {
    engine::Application app(std::move(applicationOptions));
    engine::RegisterEngineComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterParticleComponents();
    engine::RegisterUiComponents();
    engine::RegisterCameraComponents();
    engine::RegisterTerrainComponents();
    fire::RegisterFireComponents();

    engine::WindowOptions windowOptions;
    windowOptions.title = "Terrain Fire";
    // Each side falls back by itself: width 800 with height 0 opens 800 x 720.
    windowOptions.width = display.width > 0 ? display.width : 1280;
    windowOptions.height = display.height > 0 ? display.height : 720;
    // A run with a set number of frames does not wait for the screen's refresh; an open-ended one
    // does.
    windowOptions.vsync = display.frames == 0;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open(windowOptions, error);
    if (!window) {
        std::fprintf(stderr, "firedemo: cannot open a window (%s)\n", error.c_str());
        // Kept apart from the 1 used for later failures: main takes a negative code as a sign to
        // suggest --headless.
        return -1;
    }

    engine::Scene& scene = app.scene();
    if (!scene.LoadScene("Scenes/FireDemo")) {
        std::fprintf(stderr, "firedemo: cannot load the scene Scenes/FireDemo\n");
        return 1;
    }
    fire::FireManager* manager = scene.FindObjectOfType<fire::FireManager>();
    if (manager == nullptr) {
        std::fprintf(stderr, "firedemo: the demo scene has no fire manager\n");
        return 1;
    }
    if (options.wind) {
        engine::WindZone* wind = manager->windzone() != nullptr
                                     ? manager->windzone()
                                     : scene.FindObjectOfType<engine::WindZone>();
        // Without a wind source the option has no effect and the demo still opens, while the
        // headless run stops with an error.
        if (wind != nullptr) {
            wind->windMain = options.wind->x;
            wind->transform().setRotation(
                engine::EulerDegrees(engine::Vector3(0, options.wind->y, 0)));
        }
    }
    if (options.detailed)
        manager->setDetailedSimulation(true);
    if (!DropIgniters(app, options))
        return 1;

    engine::Renderer& renderer = engine::Renderer::Attach(scene, *window, DemoLook());
    engine::LoopOptions loopOptions;
    // Both times use the headless run's step.
    loopOptions.simulationStep = kStep;
    loopOptions.frameTime = kStep;
    loopOptions.frames = display.frames;
    loopOptions.screenshotPath = display.screenshot;
    loopOptions.captureMouse = true;
    engine::WindowedLoop loop(app, *window, renderer, loopOptions);
    const int code = loop.Run();
    // The loop may return with the app already quitting, so Quit is called only if that has not
    // happened. It runs after the loop has returned its code and before the window and the app go
    // out of scope.
    if (!app.isQuitting())
        app.Quit();  // the fire manager puts the terrain's maps back
    return code;
}

}  // namespace firedemo
