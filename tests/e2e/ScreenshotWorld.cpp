/*
 * Sets up a world that can really be drawn: components and loaders are registered first, so that
 * scenes can be loaded, then a window is opened and a renderer attached to the scene. Drawing on
 * each step is turned off, so a picture is made when a test asks for a frame. A failed window
 * leaves the renderer null, and SetUp then skips the test.
 */
#include "ScreenshotWorld.h"

#include <cstdlib>

#include "fire/FireComponents.h"
#include "platform/terrain/TerrainComponents.h"
#include "platform/ui/UiEventSystem.h"
#include "ui/GameRegistration.h"

ScreenshotWorld::ScreenshotWorld(int width, int height) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed
    racer::RegisterAllComponents();
    racer::RegisterLoaders(app());
    engine::RegisterTerrainComponents();
    fire::RegisterFireComponents();
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    window_ = engine::Window::Open(options, error_);
    if (window_) {
        renderer_ = &engine::Renderer::Attach(scene(), *window_);
        renderer_->setDrawOnStep(false);
        engine::Screen::SetSize(window_->drawableSize());
    }
}

ScreenshotWorld::~ScreenshotWorld() = default;

void ScreenshotWorld::SetUp() {
    if (!window_)
        GTEST_SKIP() << "no offscreen window: " << error_;
}

engine::Screenshot ScreenshotWorld::Frame() {
    // Drawing comes first because the capture reads back what was just rendered.
    renderer_->Draw(scene());
    return engine::Screenshot::Capture(window_->drawableSize());
}

const engine::UiDrawItem* ScreenshotWorld::Drawn(const std::vector<engine::UiDrawItem>& items,
                                                 const engine::GameObject& object) {
    for (const engine::UiDrawItem& item : items) {
        if (const engine::Graphic* g = item.graphic.get(); g && &g->gameObject() == &object)
            return &item;
    }
    return nullptr;
}

bool ScreenshotWorld::Differs(const engine::Color& a, const engine::Color& b, float tolerance) {
    // One channel beyond the tolerance is enough; alpha is not compared.
    return std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
           std::abs(a.b - b.b) > tolerance;
}
