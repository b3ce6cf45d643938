// Frames drawn offscreen and read back: cameras, primitives, particles, terrain and interface.
#include <gtest/gtest.h>

#include <filesystem>

#include "RenderWorld.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/terrain/Terrain.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace {

using engine::Color;
using engine::PrimitiveShape;
using engine::Vector2;
using engine::Vector3;

// Most tests compare pixels with this colour to tell whether something was drawn there, so shapes
// need colours clearly different from it.
const Color kSky{0.2f, 0.4f, 0.8f, 1};

// Tests place objects in world units, draw with Frame() and look up pixels through Project, using
// the camera that drew them. The expected positions therefore follow the camera's own mapping and
// are not hard-coded.
class FrameTest : public RenderWorld {
protected:
    // Returns the component so that callers can go on to set emission, layer or active state. The
    // size goes to the mesh and the transform's scale is left alone.
    engine::MeshRenderer& Shape(PrimitiveShape shape, Vector3 position, Color color,
                                Vector3 size = {1, 1, 1}) {
        engine::GameObject& object = Create("Shape");
        object.transform().setPosition(position);
        auto& mesh = object.AddComponent<engine::MeshRenderer>();
        mesh.shape = shape;
        mesh.color = color;
        mesh.size = size;
        return mesh;
    }
    /// Where a world point lands on screen.
    Vector2 Project(const engine::Camera& camera, Vector3 world) {
        // The result goes straight into At, which counts rows from the bottom, so no vertical flip
        // is needed. The window's drawable size has to match the frame being read.
        return Vector2(camera.WorldToScreenPoint(world, window().drawableSize()));
    }
    // The casts drop the fraction, so a point at x = 80.9 reads column 80. Points must project
    // into the frame: outside it Screenshot::At returns transparent black, which a test would take
    // for something other than sky.
    Color At(const engine::Screenshot& frame, Vector2 p) { return frame.At(int(p.x), int(p.y)); }
};

TEST_F(FrameTest, CamerasClearAndDrawInDepthOrder) {
    engine::Camera& left = AddCamera({0, 0, -5}, {0, 0, 0}, {1, 0, 0, 1});
    left.depth = 0;
    engine::Camera& right = AddCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
    right.depth = 1;
    // The rectangle is x, y, width and height as fractions of the screen, so this camera covers
    // the right half and leaves the left camera's red visible beside it.
    right.rect = {0.5f, 0, 0.5f, 1};
    // Drawn last, clearing only depth: its box lands over both halves.
    engine::Camera& over = AddCamera({0, 0, -5}, {0, 0, 0});
    over.depth = 2;
    over.clearFlags = engine::CameraClearFlags::Depth;
    // Bit 5 matches the layer the box is moved to below, so this camera alone draws it.
    over.cullingMask = 1u << 5;
    engine::MeshRenderer& box = Shape(PrimitiveShape::Box, {0, 0, 0}, {0, 1, 0, 1});
    // Emission keeps the green independent of the light, so the thresholds below hold whatever the
    // light's direction.
    box.emission = 1;
    box.gameObject().setLayer(5);
    left.cullingMask = right.cullingMask = 1u;  // neither of these sees the box

    const engine::Screenshot frame = Frame();
    EXPECT_FALSE(Differs(frame.At(10, 60), {1, 0, 0, 1}));
    EXPECT_FALSE(Differs(frame.At(150, 60), {0, 0, 1, 1}));
    // The box has to replace the colours already there. Had the last camera cleared colour as well
    // as depth, the red and blue checks above would fail.
    const Color centre = frame.At(80, 60);
    EXPECT_GT(centre.g, 0.8f);
    EXPECT_LT(centre.r, 0.2f);
    EXPECT_EQ(renderer().stats().cameras, 3);

    // A camera clearing the whole screen last hides the ones before it.
    right.rect = {0, 0, 1, 1};
    over.enabled();
    // With this camera off, the right one becomes the last to draw, and its rectangle now fills
    // the screen.
    over.setEnabled(false);
    Frame();
    // The count falls from 3 to 1: one camera is disabled, and the left one is skipped because a
    // later full-screen clear would cover it.
    EXPECT_EQ(renderer().stats().cameras, 1);
}

TEST_F(FrameTest, PrimitivesAppearWhereTheCameraProjectsThem) {
    engine::Camera& camera = AddCamera({0, 4, -8}, {0, 0, 0}, kSky);
    struct Case {
        PrimitiveShape shape;
        Vector3 position;
        Color color;
    } cases[] = {
        {PrimitiveShape::Box, {-3, 0, 0}, {0.9f, 0.1f, 0.1f, 1}},
        {PrimitiveShape::Sphere, {0, 0, 0}, {0.1f, 0.9f, 0.1f, 1}},
        {PrimitiveShape::Capsule, {3, 0, 0}, {0.9f, 0.9f, 0.1f, 1}},
        {PrimitiveShape::Cylinder, {-3, 0, 3}, {0.9f, 0.1f, 0.9f, 1}},
        {PrimitiveShape::Cone, {3, 0, 3}, {0.1f, 0.9f, 0.9f, 1}},
        {PrimitiveShape::Plane, {0, -1, 3}, {0.95f, 0.95f, 0.95f, 1}},
    };
    // All six shapes exist before the single frame is drawn, so each must also stay clear of the
    // others at its projected centre.
    for (const Case& c : cases)
        Shape(c.shape, c.position, c.color, {1.2f, 1.2f, 1.2f});
    const engine::Screenshot frame = Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shape));
        const Color seen = At(frame, Project(camera, c.position));
        // An assertion, because comparing channels means nothing if the pixel is still sky.
        ASSERT_TRUE(Differs(seen, kSky));
        // Lit, but still the primitive's colour: strong channels stay stronger than weak ones.
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                // Only clearly separated channels are compared, since lighting shifts the exact
                // values. The red box (0.9, 0.1, 0.1) checks red against green and red against
                // blue; the plane's equal channels give no pair, so it is only checked against the
                // sky.
                if (c.color[a] > c.color[b] + 0.5f) {
                    EXPECT_GT(seen[a], seen[b] + 0.2f) << "channels " << a << ", " << b;
                }
            }
        }
    }
    // Between the shapes only the sky shows.
    EXPECT_FALSE(Differs(At(frame, Project(camera, {-1.5f, 1.5f, 0})), kSky));
    EXPECT_EQ(renderer().stats().meshes, 6);
}

TEST_F(FrameTest, SunlitFacesAreBrighterAndEmissionIgnoresTheLight) {
    renderer().settings().lightDirection = {0, -1, 0};  // straight down
    engine::Camera& camera = AddCamera({0, 3, -3}, {0, 0, 0}, kSky);
    // At size 2 the top face lies at y = 1 and the front face at z = -1; the two sample points
    // below sit on those faces.
    Shape(PrimitiveShape::Box, {0, 0, 0}, {0.7f, 0.7f, 0.7f, 1}, {2, 2, 2});
    // Its near face is at z = 5. The line of sight to the sample at y = 0.5 passes over the first
    // box at a height of at least 1.75, above its top at 1.
    engine::MeshRenderer& glowing =
        Shape(PrimitiveShape::Box, {0, 0, 6}, {0.5f, 0.2f, 0.1f, 1}, {2, 2, 2});
    glowing.emission = 1;
    const engine::Screenshot frame = Frame();
    const Color top = At(frame, Project(camera, {0, 1, 0.2f}));
    const Color front = At(frame, Project(camera, {0, -0.3f, -1}));
    EXPECT_GT(top.r, front.r + 0.15f);
    // The emissive box shows its own colour on a face the light does not reach.
    const Color side = At(frame, Project(camera, {0, 0.5f, 5}));
    // Both expected values are 1.15 times the mesh's colour: 0.5 gives 0.575 here and 0.2 gives
    // 0.23 below.
    EXPECT_NEAR(side.r, 0.575f, 0.05f);
    EXPECT_NEAR(side.g, 0.23f, 0.05f);
}

TEST_F(FrameTest, HiddenOrCulledThingsAreNotDrawn) {
    engine::Camera& camera = AddCamera({0, 0, -6}, {0, 0, 0}, kSky);
    // Every layer except 3 is drawn, which hides the third box below.
    camera.cullingMask = ~(1u << 3);
    Shape(PrimitiveShape::Box, {-2, 0, 0}, {1, 0, 0, 1}).gameObject().SetActive(false);
    Shape(PrimitiveShape::Box, {0, 0, 0}, {1, 0, 0, 1}).setEnabled(false);
    Shape(PrimitiveShape::Box, {2, 0, 0}, {1, 0, 0, 1}).gameObject().setLayer(3);
    Shape(PrimitiveShape::Box, {0, 2, 0}, {1, 0, 0, 0});  // fully transparent
    const engine::Screenshot frame = Frame();
    for (const Vector3 p :
         {Vector3(-2, 0, 0), Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0)})
        EXPECT_FALSE(Differs(At(frame, Project(camera, p)), kSky)) << p.x << "," << p.y;
    // Zero shows that the four boxes were left out of the draw count, not merely invisible in the
    // picture.
    EXPECT_EQ(renderer().stats().meshes, 0);
}

TEST_F(FrameTest, SeeThroughMeshesBlendWithWhatIsBehind) {
    engine::Camera& camera = AddCamera({0, 0, -6}, {0, 0, 0}, kSky);
    Shape(PrimitiveShape::Box, {0, 0, 2}, {0, 1, 0, 1}, {3, 3, 0.2f}).emission = 1;
    // The half-transparent red slab stands nearer the camera than the green one. Both channels
    // must pass 0.35: an opaque red would leave no green, and a missing slab no red.
    Shape(PrimitiveShape::Box, {0, 0, 0}, {1, 0, 0, 0.5f}, {1, 1, 0.2f}).emission = 1;
    const Color seen = At(Frame(), Project(camera, {0, 0, 0}));
    EXPECT_GT(seen.r, 0.35f);
    EXPECT_GT(seen.g, 0.35f);
}

TEST_F(FrameTest, ParticlesShowAsBillboards) {
    engine::Camera& camera = AddCamera({0, 0, -5}, {0, 0, 0}, kSky);
    engine::GameObject& smoke = Create("Smoke");
    smoke.transform().setPosition({1, 0.5f, 0});
    auto& system = smoke.AddComponent<engine::ParticleSystem>();
    // Without speed the particles stay at the emitter, where the pixel is sampled, and the long
    // lifetime keeps them alive through the step.
    system.editMain().startSpeed = 0;
    system.editMain().startSize = 1.0f;
    system.editMain().startLifetime = 10;
    system.editMain().startColor = {0.9f, 0.9f, 0.9f, 1};
    // With no continuous emission, the three particles from Emit are the only ones, which makes
    // both counts exact.
    system.editEmission().rateOverTime = 0;
    system.Emit(3);
    Step(1);
    ASSERT_EQ(system.particleCount(), 3);
    const engine::Screenshot frame = Frame();
    EXPECT_TRUE(Differs(At(frame, Project(camera, {1, 0.5f, 0})), kSky));
    EXPECT_FALSE(Differs(At(frame, Project(camera, {-1, -0.5f, 0})), kSky));
    EXPECT_EQ(renderer().stats().particles, 3);
    // Particles draw no matter which way the camera looks at them.
    camera.transform().setPosition({1, 0.5f, 5});
    camera.transform().LookAt({1, 0.5f, 0});
    // A new frame is needed because the camera has moved from the negative to the positive z side;
    // Project uses the moved camera too.
    EXPECT_TRUE(Differs(At(Frame(), Project(camera, {1, 0.5f, 0})), kSky));
}

// Sixteen units across with 17 height samples gives one sample per unit, with one weight cell per
// unit and two detail cells per unit. The tests below convert between world positions and cells by
// these ratios.
engine::TerrainData FlatTerrain() {
    engine::TerrainData data;
    data.setSize({16, 4, 16});
    data.SetHeights(17, std::vector<float>(17 * 17, 0.0f));
    data.SetAlphamapLayout(16,
                           {{"Grass", {0.2f, 0.7f, 0.2f, 1}}, {"Scorch", {0.1f, 0.08f, 0.06f, 1}}});
    data.SetDetailLayout(32, {{"Grass", {0.3f, 0.9f, 0.2f, 1}}});
    return data;
}

TEST_F(FrameTest, TerrainShowsItsWeightsAndTheirWriteBack) {
    renderer().settings().lightDirection = {0, -1, 0};
    // The target is a hair off in z because looking exactly straight down would be parallel to the
    // up axis and leave the camera's roll undefined.
    engine::Camera& camera = AddCamera({8, 20, 8}, {8, 0, 8.01f}, kSky);
    auto& terrain = Create("Terrain").AddComponent<engine::Terrain>();
    terrain.SetTerrainData(FlatTerrain());
    // These points are the middles of the two halves, well away from the border at x = 8. The
    // camera stays put, so they serve for both frames.
    const Vector2 west = Project(camera, {4, 0, 8});
    const Vector2 east = Project(camera, {12, 0, 8});
    engine::Screenshot frame = Frame();
    // No weights have been written yet, so the first layer, grass, is expected everywhere.
    EXPECT_GT(At(frame, west).g, 0.4f);
    EXPECT_GT(At(frame, east).g, 0.4f);

    // The western half burns: the next frame shows the scorch there and nowhere else.
    engine::AlphaMap scorch(16, 8, 2, 0);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 8; ++column)
            scorch(row, column, 1) = 1;
    // Only the terrain data is written. The renderer gets no other notice, so the next frame has
    // to pick up the change by itself.
    ASSERT_TRUE(terrain.terrainData().SetAlphamaps(0, 0, scorch));
    frame = Frame();
    EXPECT_LT(At(frame, west).g, 0.15f);
    EXPECT_GT(At(frame, east).g, 0.4f);
}

TEST_F(FrameTest, GrassGrowsFromTheDetailLayersAndGoesWithThem) {
    AddCamera({8, 6, -2}, {8, 0, 8}, kSky);
    auto& terrain = Create("Terrain").AddComponent<engine::Terrain>();
    terrain.SetTerrainData(FlatTerrain());
    engine::DetailMap grass(32, 32, 0);
    for (int row = 8; row < 24; ++row)
        for (int column = 8; column < 24; ++column)
            grass(row, column) = 6;
    ASSERT_TRUE(terrain.terrainData().SetDetailLayer(0, 0, 0, grass));
    Frame();
    // The patch is 16 by 16 cells and density 6 gives three blades a cell, so 768 blades are
    // expected, with none thinned out or culled from this viewpoint.
    EXPECT_EQ(renderer().stats().grassBlades, 16 * 16 * 3);
    // Writing zeros over the whole layer must remove blades already built, not just stop new ones.
    ASSERT_TRUE(terrain.terrainData().SetDetailLayer(0, 0, 0, engine::DetailMap(32, 32, 0)));
    Frame();
    EXPECT_EQ(renderer().stats().grassBlades, 0);
}

/// A root canvas of one screen pixel per unit.
engine::GameObject& PixelCanvas(RenderWorld& world, engine::Scene& scene) {
    (void)world;
    engine::GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    auto& c = canvas.AddComponent<engine::Canvas>();
    // Element positions and sizes can then be compared directly with the pixel coordinates given
    // to Screenshot::At.
    c.scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    return canvas;
}

// Both anchors sit at the parent's bottom left corner, so the size delta is the full size and the
// position is measured from that corner. Centre (80, 60) with size (80, 80) covers x 40 to 120 and
// y 20 to 100.
engine::RectTransform& Element(engine::Scene& scene, engine::GameObject& parent, Vector2 centre,
                               Vector2 size) {
    engine::GameObject& object = scene.CreateGameObject("Element", &parent.transform());
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({0, 0});
    rect.setSizeDelta(size);
    rect.setAnchoredPosition(centre);
    return rect;
}

TEST_F(FrameTest, ImagesKeepTheirSpriteTheRightWayUp) {
    AddCamera({0, 0, -5}, {0, 0, 0}, kSky);
    // 2 x 2 pixels, rows from the top: red, green / blue, white.
    std::vector<std::uint8_t> pixels = {255, 0, 0,   255, 0,   255, 0,   255,
                                        0,   0, 255, 255, 255, 255, 255, 255};
    engine::Sprite sprite("quad", 2, 2, pixels);
    engine::GameObject& canvas = PixelCanvas(*this, scene());
    auto& image =
        Element(scene(), canvas, {80, 60}, {80, 80}).gameObject().AddComponent<engine::Image>();
    // The image is given the sprite's address, so the sprite has to outlive every frame drawn
    // below.
    image.sprite = &sprite;
    Step(1);
    engine::Screenshot frame = Frame();
    const auto near = [](Color c, Color want) { return !Differs(c, want, 0.1f); };
    // The sprite's texels meet at (80, 60). Each sample lies 30 pixels from there both ways, clear
    // of the seams where neighbouring colours could mix.
    EXPECT_TRUE(near(frame.At(50, 90), {1, 0, 0, 1}));   // top left
    EXPECT_TRUE(near(frame.At(110, 90), {0, 1, 0, 1}));  // top right
    EXPECT_TRUE(near(frame.At(50, 30), {0, 0, 1, 1}));   // bottom left
    EXPECT_TRUE(near(frame.At(110, 30), {1, 1, 1, 1}));  // bottom right
    EXPECT_TRUE(near(frame.At(20, 60), kSky));           // beside it

    // Half filled from the left: the right half is gone, the left keeps its texels.
    image.type = engine::ImageType::Filled;
    // Half of the span from 40 to 120 ends at x = 80, so column 50 stays and column 110 falls back
    // to the sky.
    image.setFillAmount(0.5f);
    image.setColor({1, 1, 1, 1});
    frame = Frame();
    EXPECT_TRUE(near(frame.At(50, 90), {1, 0, 0, 1}));
    EXPECT_TRUE(near(frame.At(110, 90), kSky));
    // Tinted and half transparent: colour times tint over the background.
    image.setFillAmount(1);
    image.setColor({1, 1, 1, 0.5f});
    frame = Frame();
    // White at half alpha over the sky gives (0.6, 0.7, 0.9).
    EXPECT_TRUE(near(frame.At(110, 30), (Color(1, 1, 1, 1) + kSky) * 0.5f));
}

TEST_F(FrameTest, TextIsDrawnInsideItsRectangle) {
    AddCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
    engine::GameObject& canvas = PixelCanvas(*this, scene());
    // A sprite drawn first in the same (first) frame must not take the glyphs' texture.
    engine::Sprite sprite("dot", 1, 1, {40, 40, 40, 255});
    Element(scene(), canvas, {80, 20}, {20, 10}).gameObject().AddComponent<engine::Image>().sprite =
        &sprite;
    auto& text =
        Element(scene(), canvas, {80, 80}, {140, 40}).gameObject().AddComponent<engine::Text>();
    text.setText("GOLD 42");
    text.fontSize = 28;
    text.alignment = engine::TextAnchor::MiddleCenter;
    text.setColor({1, 1, 1, 1});
    Step(1);
    const engine::Screenshot frame = Frame();
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const bool lit = frame.At(x, y).r > 0.6f;
            // The text's rectangle spans x 10 to 150 and y 60 to 100; two pixels of slack on each
            // side allow for soft glyph edges.
            const bool within = x >= 8 && x < 152 && y >= 58 && y < 102;
            (within ? inside : outside) += lit ? 1 : 0;
        }
    }
    // A floor on the lit pixels is needed because an empty frame would also pass the check for
    // nothing outside.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
}

TEST(ScreenshotTest, CountsRowsFromTheBottomAndSavesPng) {
    // Two rows: the top one red, the bottom one blue.
    engine::Screenshot shot(1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    // The bytes run from the top row down while At counts up from the bottom, so y = 0 reads the
    // last row given, the blue one.
    EXPECT_EQ(shot.At(0, 0), Color(0, 0, 1, 1));
    EXPECT_EQ(shot.At(0, 1), Color(1, 0, 0, 1));
    // Coordinates outside the image give transparent black.
    EXPECT_EQ(shot.At(5, 5), Color(0, 0, 0, 0));
    const std::string path =
        (std::filesystem::temp_directory_path() / "render-test-shot.png").string();
    ASSERT_TRUE(shot.SavePng(path));
    const engine::Screenshot back = engine::Screenshot::LoadPng(path);
    // Comparing the raw bytes shows that saving and loading keep both the colours and the row
    // order.
    EXPECT_EQ(back.pixels(), shot.pixels());
    std::filesystem::remove(path);
    // The failed save below logs a message on purpose, so the console is silenced and the capture
    // checks for the path instead.
    engine::Log::SetConsoleEnabled(false);
    engine::LogCapture log;
    EXPECT_FALSE(shot.SavePng("/nonexistent-folder/shot.png"));
    EXPECT_TRUE(log.Contains("/nonexistent-folder/shot.png"));
    // The console switch is static and would stay off for later tests. The checks since it was
    // turned off are all EXPECTs, which do not leave the test early, so this line is reached even
    // when one fails.
    engine::Log::SetConsoleEnabled(true);
}

}  // namespace
