// Canvas scaling to portrait and landscape screens, and the draw order the renderer follows.
#include <gtest/gtest.h>

#include <cmath>

#include "UiWorld.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

namespace engine::test {
namespace {

// `match` is 0 to follow the width, 1 to follow the height, and between them for a blend. `scale`
// is the expected number of screen pixels per canvas unit.
struct ScaleCase {
    const char* what;
    Vector2 screen;
    float match;
    float scale;
};

TEST(Canvas, ScalesTheReferenceResolutionToTheScreen) {
    // The reference is 1080 × 1920. On a 1920 × 1080 screen the width ratio is 1.778 and the
    // height ratio 0.5625; they are reciprocals, so halfway between their logarithms the scale is
    // exactly 1, where a linear blend would give about 1.17.
    const ScaleCase cases[] = {
        {"portrait, half size", {540, 960}, 0, 0.5f},
        {"portrait, reference", {1080, 1920}, 0.5f, 1},
        {"tall phone, match width", {1080, 2340}, 0, 1},
        {"tall phone, match height", {1080, 2340}, 1, 2340.0f / 1920.0f},
        {"landscape, match width", {1920, 1080}, 0, 1920.0f / 1080.0f},
        {"landscape, match height", {1920, 1080}, 1, 1080.0f / 1920.0f},
        {"landscape, halfway (log blend)", {1920, 1080}, 0.5f, 1},
    };
    for (const ScaleCase& c : cases) {
        UiWorld world;
        world.canvas().matchWidthOrHeight = c.match;
        world.events().SetScreenSize(c.screen);
        EXPECT_NEAR(world.canvas().scaleFactor(), c.scale, 1e-5f) << c.what;
        // The canvas size in units times the scale must give back the screen, whichever side is
        // matched. A 1080 × 2340 screen matched by height has scale 1.21875 and a canvas about 886
        // units wide.
        EXPECT_NEAR(world.canvas().size().x * c.scale, c.screen.x, 1e-2f) << c.what;
        EXPECT_NEAR(world.canvas().size().y * c.scale, c.screen.y, 1e-2f) << c.what;
    }
    // In this mode the reference plays no part: the 1080 × 1920 screen divided by 2 gives 540 ×
    // 960 units.
    UiWorld world;
    world.canvas().scaleMode = CanvasScaleMode::ConstantPixelSize;
    world.canvas().constantScaleFactor = 2;
    EXPECT_EQ(world.canvas().scaleFactor(), 2.0f);
    EXPECT_EQ(world.canvas().size(), Vector2(540, 960));

    // One canvas through all of them: the factor it remembers follows every change.
    UiWorld changing;
    Canvas& canvas = changing.canvas();
    for (const ScaleCase& c : cases) {
        canvas.matchWidthOrHeight = c.match;
        changing.events().SetScreenSize(c.screen);
        changing.Step();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f) << "one canvas, " << c.what;
    }
    // The screen is still 1920 × 1080 from the last case, so both ratios are 2 and the blend does
    // not matter. No frame is stepped from here on, so each change has to show at the next read.
    canvas.referenceResolution = {960, 540};
    EXPECT_NEAR(canvas.scaleFactor(), 2, 1e-5f) << "one canvas, new reference";
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_EQ(canvas.scaleFactor(), 1.0f) << "one canvas, constant size";
    canvas.constantScaleFactor = 3;
    EXPECT_EQ(canvas.scaleFactor(), 3.0f) << "one canvas, constant factor";
}

TEST(Canvas, EdgeAnchoredElementsStayAtTheirEdgesOnEveryScreen) {
    for (const Vector2 screen : {Vector2(1080, 1920), Vector2(720, 1600), Vector2(1920, 1080)}) {
        UiWorld world;
        world.canvas().matchWidthOrHeight = 0.5f;
        world.events().SetScreenSize(screen);
        // At match 0.5 the scale is the geometric mean of the two ratios: for 720 × 1600 that is
        // the root of 0.667 × 0.833, about 0.745.
        const float s = world.canvas().scaleFactor();
        // The fields are both anchors, position, size and pivot, with y counted upwards. Anchors
        // and pivot sit at the top left, so the element keeps 20 units from the left and top
        // edges.
        GameObject& gold = world.Element("user", {{0, 1}, {0, 1}, {20, -20}, {300, 100}, {0, 1}});
        // The anchors span the full width, so the size of -80 is relative to it: 40 units are left
        // free on each side.
        GameObject& bar = world.Element("bar", {{0, 0}, {1, 0}, {0, 40}, {-80, 50}, {0.5f, 0}});
        const Rect g = UiLayout::ScreenRect(gold);
        EXPECT_NEAR(g.x, 20 * s, 1e-2f);
        EXPECT_NEAR(g.yMax(), screen.y - 20 * s, 1e-2f);
        EXPECT_NEAR(g.width, 300 * s, 1e-2f);
        const Rect b = UiLayout::ScreenRect(bar);
        EXPECT_NEAR(b.x, 40 * s, 1e-2f);
        EXPECT_NEAR(b.xMax(), screen.x - 40 * s, 1e-2f);
        EXPECT_NEAR(b.y, 40 * s, 1e-2f);
    }
}

TEST(Canvas, DrawListIsBackToFrontWithTheElementsScreenRectangles) {
    UiWorld world;
    world.events().SetScreenSize({540, 960});
    GameObject& panel = world.Element("Panel", {.sizeDelta = {600, 400}});
    panel.AddComponent<Image>();
    GameObject& title = world.Element("Title", {.sizeDelta = {500, 80}}, &panel);
    title.AddComponent<Text>().fontSize = 40;
    // This object and the next cover two ways of being left out of the list: an inactive object,
    // and an active one whose graphic is disabled.
    GameObject& hidden = world.Element("Hidden", {}, &panel);
    hidden.AddComponent<Image>();
    hidden.SetActive(false);
    GameObject& disabled = world.Element("Disabled", {}, &panel);
    disabled.AddComponent<Image>().setEnabled(false);
    GameObject& after = world.Element("After", {.sizeDelta = {10, 10}});
    after.AddComponent<Image>();

    // An element comes before its children, and its whole subtree before the next sibling, hence
    // Panel, Title, After. At 0.5 pixels per unit the panel is 300 × 200 pixels around (270, 480),
    // so it starts at (120, 380).
    const std::vector<UiDrawItem> items = UiLayout::DrawList(world.scene());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].graphic->gameObject().name(), "Panel");
    EXPECT_EQ(items[1].graphic->gameObject().name(), "Title");
    EXPECT_EQ(items[2].graphic->gameObject().name(), "After");
    EXPECT_EQ(items[0].screenRect, (Rect{120, 380, 300, 200}));
    EXPECT_NEAR(items[1].pixelScale, 0.5f, 1e-6f);  // a 40-unit font is 20 pixels high here
    // The one-pass layout agrees with the per-element one.
    for (const UiDrawItem& item : items)
        EXPECT_EQ(item.screenRect, UiLayout::ScreenRect(item.graphic->gameObject()));
}

}  // namespace
}  // namespace engine::test
