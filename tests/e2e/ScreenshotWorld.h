#pragma once
// ScreenshotWorld: a TestWorld with every game and fire module registered, an offscreen window
// and a renderer on its scene, so tests can load the real scenes and check what is drawn.
#include <memory>
#include <string>
#include <string_view>

#include "TestWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/ui/UiLayout.h"

class ScreenshotWorld : public TestWorld {
protected:
    ScreenshotWorld(int width, int height);
    ~ScreenshotWorld() override;
    void SetUp() override;

    engine::Window& window() { return *window_; }
    engine::Renderer& renderer() { return *renderer_; }
    /// Draws the scene as it stands and reads the frame back.
    engine::Screenshot Frame();
    /// The draw-list entry of the graphic on `object` (nullptr: not drawn this frame).
    static const engine::UiDrawItem* Drawn(const std::vector<engine::UiDrawItem>& items,
                                           const engine::GameObject& object);

    static bool Differs(const engine::Color& a, const engine::Color& b, float tolerance = 0.06f);
    static float Luminance(const engine::Color& c) {
        return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    }

private:
    std::unique_ptr<engine::Window> window_;
    engine::Renderer* renderer_ = nullptr;  // owned by the scene
    std::string error_;
};
