#pragma once
// Renderer: draws the scene into a window at FramePhase::Render. It reads the scene and never
// changes it: cameras in depth order with their clear flags, background colour and field of
// view; primitives lit by one directional light and hemisphere ambient; terrains tinted by
// their texture weights with grass from their detail layers; particles as billboards; then the
// interface with text. It exists only where a window does (Attach), so headless runs are
// untouched.
#include <memory>

#include "../engine/Math.h"
#include "../engine/SceneSystem.h"
#include "RenderSettings.h"

namespace engine {

class Camera;
class Font;
class Scene;
class Window;
struct GlContextToken;

/// What the last frame drew.
struct RenderStats {
    int cameras = 0;
    int meshes = 0;
    int particles = 0;
    int grassBlades = 0;
    int uiQuads = 0;
    int drawCalls = 0;
    long long frames = 0;
};

class Renderer final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Render;

    /// Attaches a renderer that draws `scene` into `window` (the scene owns it).
    static Renderer& Attach(Scene& scene, Window& window, RenderSettings settings = {});
    /// The renderer attached to `scene`, or nullptr.
    static Renderer* Of(Scene& scene);

    Renderer(Window& window, RenderSettings settings);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws a frame when drawing on step is on (the frame loop turns it on for the last
    /// simulation step before a swap).
    void Step(Scene& scene, float dt) override;
    void OnSceneLoaded(Scene& scene) override;
    /// Draws a frame of `scene` now.
    void Draw(Scene& scene);

    void setDrawOnStep(bool draw) { drawOnStep_ = draw; }
    bool drawOnStep() const { return drawOnStep_; }
    RenderSettings& settings() { return settings_; }
    const RenderStats& stats() const { return stats_; }
    /// The font texts are drawn with (nullptr if it could not be loaded).
    Font* font() const;

private:
    /// One camera's view: its clear, then terrain, meshes, ground, grass, see-through meshes,
    /// shadows and particles.
    void DrawCamera(const Camera& camera, Vector2 screen);

    struct Passes;
    Window& window_;  // used only while context_ is alive
    std::weak_ptr<const GlContextToken> context_;
    RenderSettings settings_;
    std::unique_ptr<Passes> passes_;
    RenderStats stats_;
    bool drawOnStep_ = true;
    double clock_ = 0;  // unscaled seconds seen by Step (animation of flicker and grass)
};

}  // namespace engine
