#pragma once
// RenderWorld: a TestWorld with an offscreen window and a renderer attached to its scene, plus
// helpers to place a camera and read a frame back.
#include <memory>

#include "TestWorld.h"
#include "platform/camera/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"

class RenderWorld : public TestWorld {
protected:
    /// A window of width x height pixels (skips the test when none can be opened).
    explicit RenderWorld(int width = 160, int height = 120);
    ~RenderWorld() override;

    void SetUp() override;

    engine::Window& window() { return *window_; }
    engine::Renderer& renderer() { return *renderer_; }
    /// A camera tagged "MainCamera" at `position` looking at `target`, clearing to `background`.
    engine::Camera& AddCamera(engine::Vector3 position, engine::Vector3 target,
                              engine::Color background = {0.2f, 0.4f, 0.8f, 1});
    /// Draws the scene as it stands and reads the frame back.
    engine::Screenshot Frame();

    /// Whether two colours differ by more than `tolerance` in some channel (0..1).
    static bool Differs(const engine::Color& a, const engine::Color& b, float tolerance = 0.06f);

private:
    std::unique_ptr<engine::Window> window_;
    engine::Renderer* renderer_ = nullptr;  // owned by the scene
    std::string error_;
};
