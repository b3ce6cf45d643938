/*
 * Draws a scene into a window as a system attached to that scene. Step advances the animation
 * clock and, if enabled, calls Draw, which clears the window, collects the scene's draw data once,
 * runs DrawCamera for the cameras that can show and puts the UI on top. The passes share GL state,
 * so their order matters: opaque surfaces first, then blended ones. GL work depends on the
 * window's context, and Draw does nothing once that has expired.
 */
#include "Renderer.h"

#include <algorithm>
#include <typeindex>

#include "../camera/Camera.h"
#include "../engine/Application.h"
#include "../engine/Log.h"
#include "../engine/Scene.h"
#include "../ui/UiLayout.h"
#include "DrawCollector.h"
#include "Font.h"
#include "Gl.h"
#include "MeshPass.h"
#include "ParticlePass.h"
#include "TerrainPass.h"
#include "UiGeometry.h"
#include "UiPass.h"
#include "ViewParams.h"
#include "Window.h"

namespace engine {

// Lives as long as the renderer. `draws` is filled once per frame and read by each camera drawn,
// while `quads` keeps its memory from frame to frame.
struct Renderer::Passes {
    MeshPass meshes;
    TerrainPass terrain;
    ParticlePass particles;
    UiPass ui;
    std::unique_ptr<Font> font;
    SceneDraws draws;
    std::vector<UiQuad> quads;
    long long prunedAt = 0;
};

// A scene has at most one renderer through this call: if one is attached already, it is returned
// and the window and settings passed in are ignored. The scene owns the new one, so the reference
// is valid only while the scene keeps it.
Renderer& Renderer::Attach(Scene& scene, Window& window, RenderSettings settings) {
    if (Renderer* existing = Of(scene))
        return *existing;
    // Has to come before the constructor, because building the passes already creates GL objects.
    window.MakeCurrent();
    auto renderer = std::make_unique<Renderer>(window, settings);
    Renderer& attached = *renderer;
    scene.AttachSystem(kPhase, std::type_index(typeid(Renderer)), std::move(renderer));
    return attached;
}

Renderer* Renderer::Of(Scene& scene) {
    return scene.FindSystem<Renderer>();
}

Renderer::Renderer(Window& window, RenderSettings settings)
    : window_(window), context_(window.context()), settings_(settings) {
    passes_ = std::make_unique<Passes>();
    std::string error;
    // A missing font is not fatal: the pointer stays null, the error is logged and the rest of the
    // frame is still drawn.
    passes_->font = Font::Load(RACER_DEFAULT_FONT, error);
    if (!passes_->font)
        Log::Error("renderer: " + error + "; texts are not drawn");
}

Renderer::~Renderer() {
    // The window may already be gone with its context: then the GL objects went with it.
    const bool alive = !context_.expired();
    passes_->meshes.Destroy(alive);
    passes_->terrain.Destroy(alive);
    passes_->particles.Destroy(alive);
    passes_->ui.Destroy(alive);
}

Font* Renderer::font() const {
    return passes_->font.get();
}

void Renderer::Step(Scene& scene, float dt) {
    (void)dt;
    // Uses the application's unscaled time instead of dt, so flicker and tumbling do not follow
    // the simulation's time step. Without a current application the clock stands still.
    if (Application::HasCurrent())
        clock_ += Application::Current().unscaledDeltaTime;
    if (drawOnStep_)
        Draw(scene);
}

void Renderer::OnSceneLoaded(Scene& scene) {
    (void)scene;
    if (context_.expired())
        return;
    passes_->terrain.Prune();
    passes_->ui.Prune();
}

void Renderer::DrawCamera(const Camera& camera, Vector2 screen) {
    Passes& p = *passes_;
    ++stats_.cameras;
    const Vector4 r = camera.rect;
    // The rect holds fractions of the window, measured from its lower left corner: (0.5, 0, 0.5,
    // 1) on 1280 x 720 gives a viewport at (640, 0) of 640 x 720. An empty result returns early,
    // which also keeps the aspect ratio below from dividing by zero.
    const int vx = int(r.x * screen.x), vy = int(r.y * screen.y);
    const int vw = int(r.z * screen.x), vh = int(r.w * screen.y);
    if (vw <= 0 || vh <= 0)
        return;
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, so without it one camera's clear would
    // wipe the whole window.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    const Color bg = camera.backgroundColor;
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    glDisable(GL_SCISSOR_TEST);

    ViewParams view;
    const Transform& t = camera.transform();
    view.view = camera.worldToCameraMatrix();
    view.projection = camera.projectionMatrix(float(vw) / float(vh));
    view.viewProjection = view.projection * view.view;
    view.frustum = Frustum(view.viewProjection);
    view.cameraPosition = t.position();
    view.cameraRight = t.right();
    view.cameraUp = t.up();
    view.cameraForward = t.forward();
    view.fogColor = bg;
    view.fogStart = settings_.fogStart;
    // Fog must be complete before the far plane cuts geometry off, or distant objects would pop
    // out of view: with fogEnd 160 and a far plane of 100, it ends at 100.
    view.fogEnd = std::min(settings_.fogEnd, camera.farClipPlane);
    view.cullingMask = camera.cullingMask;
    view.time = float(clock_);
    view.viewportHeight = float(vh);

    // The opaque draws fill the depth buffer that the later, blended draws are tested against.
    p.terrain.DrawSurfaces(p.draws.terrains, view, settings_);
    stats_.meshes += p.meshes.Draw(p.draws.meshes, view, settings_, MeshPass::Kind::Opaque);
    if (settings_.groundPlane) {
        // After the terrain and the meshes, so what they cover of it is never shaded.
        // It follows the camera: its edge always lies in the fog beyond the horizon.
        MeshInstance ground;
        // This is the full edge length, so the border lies half of it from the camera: a far plane
        // of 1000 gives an extent of 2000 and a border 1000 units away.
        const float extent = std::max(camera.farClipPlane, settings_.fogEnd) * 2.0f;
        ground.shape = PrimitiveShape::Plane;
        ground.model = glm::translate(
            Matrix4(1),
            Vector3(view.cameraPosition.x, settings_.groundHeight, view.cameraPosition.z));
        ground.size = {extent, 1, extent};
        ground.color = Lerp(settings_.groundColor, Color(Vector3(bg), 1), settings_.groundTint);
        ground.centre = Vector3(ground.model[3]);
        ground.radius = extent;
        ground.layer = 0;
        view.cullingMask |= 1u;  // the plane belongs to no object's layer
        p.meshes.Draw(std::span(&ground, 1), view, settings_, MeshPass::Kind::Opaque);
        // Restored before the remaining passes, which would otherwise show layer 0 to a camera
        // that excludes it.
        view.cullingMask = camera.cullingMask;
    }
    stats_.grassBlades += p.terrain.DrawGrass(p.draws.terrains, view, settings_);
    stats_.meshes += p.meshes.Draw(p.draws.meshes, view, settings_, MeshPass::Kind::Transparent);
    if (settings_.drawParticles) {
        stats_.particles +=
            p.particles.Draw(p.draws.particles, p.draws.shadows, view, settings_.blobShadows);
    } else if (settings_.blobShadows) {
        // An empty system list makes the pass draw the shadows alone.
        p.particles.Draw({}, p.draws.shadows, view, true);
    }
}

void Renderer::Draw(Scene& scene) {
    if (context_.expired())
        return;
    Passes& p = *passes_;
    const Vector2 screen = window_.drawableSize();
    if (screen.x <= 0 || screen.y <= 0)
        return;
    p.meshes.ResetCounters();
    p.terrain.ResetCounters();
    p.particles.ResetCounters();
    p.ui.ResetCounters();
    // Only the frame count survives; it is read before the assignment takes place. The other
    // figures add up over the cameras and must start from zero.
    stats_ = RenderStats{0, 0, 0, 0, 0, 0, stats_.frames + 1};
    // Textures of sprites and terrains that are gone, now and then.
    if (stats_.frames - p.prunedAt >= 300) {
        p.prunedAt = stats_.frames;
        p.terrain.Prune();
        p.ui.Prune();
    }

    // Clears obey the scissor and the depth mask, so both are reset first. This base colour stays
    // visible wherever no camera draws.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(screen.x), GLsizei(screen.y));
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The camera's view flips z (the engine looks along +z): front faces turn clockwise.
    glFrontFace(GL_CW);

    if (settings_.drawWorld) {
        DrawCollector::Collect(scene, p.draws);
        stats_.meshes = 0;
        std::vector<Camera*> cameras = Camera::allCameras();
        // The list covers cameras of other scenes too. It is a copy, so erasing here leaves the
        // source untouched.
        std::erase_if(cameras, [&](Camera* c) { return &c->gameObject().scene() != &scene; });
        // A camera that clears the whole screen hides every camera drawn before it.
        std::size_t first = 0;
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            const Camera& c = *cameras[i];
            const bool clears = c.clearFlags == CameraClearFlags::SolidColor ||
                                c.clearFlags == CameraClearFlags::Skybox;
            // The last match wins: if cameras 0 and 2 of three clear the full window, drawing
            // starts at 2. Without a match it starts at 0.
            if (clears && c.rect == Vector4(0, 0, 1, 1))
                first = i;
        }
        for (std::size_t i = first; i < cameras.size(); ++i)
            DrawCamera(*cameras[i], screen);
    }

    // The last camera may have left a smaller viewport, while the UI spans the whole window.
    glViewport(0, 0, GLsizei(screen.x), GLsizei(screen.y));
    if (settings_.drawUi) {
        p.quads.clear();
        const std::vector<UiDrawItem> items = UiLayout::DrawList(scene);
        UiGeometry::Build(items, p.font.get(), p.quads);
        p.ui.Draw(p.quads, p.font.get(), screen);
        stats_.uiQuads = int(p.quads.size());
    }
    stats_.drawCalls =
        p.meshes.drawCalls() + p.terrain.drawCalls() + p.particles.drawCalls() + p.ui.drawCalls();
    gl::CheckErrors("frame");
}

}  // namespace engine
