/*
 * Sets up the surroundings for rendering tests: component types are registered, an offscreen
 * window is opened and a renderer is attached to the test scene. If the window cannot be opened,
 * the constructor keeps the error and SetUp turns it into a skip, so window and renderer may be
 * used only once SetUp has passed. Drawing on each step is turned off, so a picture is made when
 * Frame or a loop asks for it.
 */
#include "RenderWorld.h"

#include <cstdlib>

#include "platform/camera/CameraComponents.h"
#include "platform/engine/GameObject.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/terrain/TerrainComponents.h"
#include "platform/ui/UiComponents.h"

RenderWorld::RenderWorld(int width, int height) {
    // Tests never need a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::RegisterPhysicsComponents();
    engine::RegisterCameraComponents();
    engine::RegisterParticleComponents();
    engine::RegisterUiComponents();
    engine::RegisterTerrainComponents();
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    window_ = engine::Window::Open(options, error_);
    if (window_) {
        renderer_ = &engine::Renderer::Attach(scene(), *window_);
        renderer_->setDrawOnStep(false);
        renderer_->settings().fogEnd = 0;  // plain colours unless a test wants fog
        renderer_->settings().blobShadows = false;
    }
}

RenderWorld::~RenderWorld() = default;

void RenderWorld::SetUp() {
    if (!window_)
        GTEST_SKIP() << "no offscreen window: " << error_;
}

engine::Camera& RenderWorld::AddCamera(engine::Vector3 position, engine::Vector3 target,
                                       engine::Color background) {
    engine::GameObject& object = Create("Camera");
    object.setTag("MainCamera");
    object.transform().setPosition(position);
    object.transform().LookAt(target);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    camera.backgroundColor = background;
    return camera;
}

engine::Screenshot RenderWorld::Frame() {
    renderer_->Draw(scene());
    return engine::Screenshot::Capture(window_->drawableSize());
}

// Alpha is ignored, and a difference equal to the tolerance still counts as the same. The default
// 0.06 allows about 15 of 255 levels per channel.
bool RenderWorld::Differs(const engine::Color& a, const engine::Color& b, float tolerance) {
    return std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
           std::abs(a.b - b.b) > tolerance;
}
