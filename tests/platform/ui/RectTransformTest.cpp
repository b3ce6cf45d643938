// Rectangles of interface elements: anchors, pivots, offsets, edges, and the link between the
// anchored position and the Transform's local position.
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "UiWorld.h"
#include "platform/engine/ObjectFactory.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UiLayout.h"

namespace engine::test {
namespace {

void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
    constexpr float kEps = 1e-3f;
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.width, expected.width, kEps) << what;
    EXPECT_NEAR(actual.height, expected.height, kEps) << what;
}

struct RectCase {
    const char* name;
    Placement placement;
    Rect inParent;  // relative to the parent's pivot
};

// The parent: a 400 × 200 panel centred on a 1080 × 1920 canvas, so its lower-left corner is
// at canvas (340, 860) and its own rectangle spans (-200, -100) to (200, 100).
class RectTransformTable : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectTransformTable, PlacesTheRectangleInItsParentAndOnTheCanvas) {
    const RectCase& c = GetParam();
    UiWorld world;
    GameObject& panel = world.Element("Panel", {.sizeDelta = {400, 200}});
    GameObject& child = world.Element("Child", c.placement, &panel);
    const auto& rt = *child.GetComponent<RectTransform>();

    ExpectRect(rt.RectInParent(rt.parentRect()), c.inParent, c.name);
    const Rect own = rt.rect();
    ExpectRect(own,
               {-c.placement.pivot.x * c.inParent.width, -c.placement.pivot.y * c.inParent.height,
                c.inParent.width, c.inParent.height},
               c.name);
    ExpectRect(UiLayout::CanvasRect(rt),
               {c.inParent.x + 540, c.inParent.y + 960, c.inParent.width, c.inParent.height},
               c.name);
    // The Transform holds the pivot's position relative to the parent's pivot.
    const Vector3 local = child.transform().localPosition();
    EXPECT_NEAR(local.x, c.inParent.x - own.x, 1e-3f) << c.name;
    EXPECT_NEAR(local.y, c.inParent.y - own.y, 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectTransformTable,
    ::testing::Values(
        RectCase{"centred", {}, {-50, -50, 100, 100}},
        RectCase{
            "lower-left corner", {{0, 0}, {0, 0}, {10, 20}, {50, 30}, {0, 0}}, {-190, -80, 50, 30}},
        RectCase{
            "upper-right corner", {{1, 1}, {1, 1}, {-10, -5}, {60, 40}, {1, 1}}, {130, 55, 60, 40}},
        RectCase{"stretched with margins",
                 {{0, 0}, {1, 1}, {0, 0}, {-20, -40}, {0.5f, 0.5f}},
                 {-190, -80, 380, 160}},
        RectCase{"top strip", {{0, 1}, {1, 1}, {0, -10}, {0, 50}, {0.5f, 1}}, {-200, 40, 400, 50}},
        RectCase{"left pivot",
                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 20}, {0, 0.5f}},
                 {0, -10, 80, 20}},
        RectCase{"vertical stretch, odd pivot",
                 {{0.5f, 0}, {0.5f, 1}, {8, -6}, {100, -20}, {0.25f, 0.75f}},
                 {-17, -91, 100, 180}}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return n;
    });

TEST(RectTransform, OffsetsAreCornersRelativeToTheirAnchors) {
    UiWorld world;
    GameObject& panel = world.Element("Panel", {.sizeDelta = {400, 200}});
    for (const Vector2 pivot : {Vector2(0.5f, 0.5f), Vector2(0, 1), Vector2(0.9f, 0.2f)}) {
        GameObject& child = world.Element("Child", {{0, 0}, {1, 1}, {3, 4}, {0, 0}, pivot}, &panel);
        auto& rt = *child.GetComponent<RectTransform>();
        rt.setOffsetMin({10, 20});
        rt.setOffsetMax({-30, -40});
        EXPECT_NEAR(rt.offsetMin().x, 10, 1e-4f);
        EXPECT_NEAR(rt.offsetMin().y, 20, 1e-4f);
        EXPECT_NEAR(rt.offsetMax().x, -30, 1e-4f);
        EXPECT_NEAR(rt.offsetMax().y, -40, 1e-4f);
        ExpectRect(rt.RectInParent(rt.parentRect()), {-190, -80, 360, 140}, "offsets");
    }
}

TEST(RectTransform, InsetAndSizeFromEachEdge) {
    UiWorld world;
    GameObject& panel = world.Element("Panel", {.sizeDelta = {400, 200}});
    auto& rt =
        *world.Element("Child", {.pivot = {0.3f, 0.6f}}, &panel).GetComponent<RectTransform>();
    struct Case {
        RectEdge edge;
        float inset, size;
        float min, length;  // along the edge's axis, relative to the parent's pivot
    };
    for (const Case& c :
         {Case{RectEdge::Left, 10, 50, -190, 50}, Case{RectEdge::Right, 10, 50, 140, 50},
          Case{RectEdge::Bottom, 5, 30, -95, 30}, Case{RectEdge::Top, 5, 30, 65, 30}}) {
        rt.SetInsetAndSizeFromParentEdge(c.edge, c.inset, c.size);
        const Rect r = rt.RectInParent(rt.parentRect());
        const bool horizontal = c.edge == RectEdge::Left || c.edge == RectEdge::Right;
        EXPECT_NEAR(horizontal ? r.x : r.y, c.min, 1e-4f);
        EXPECT_NEAR(horizontal ? r.width : r.height, c.length, 1e-4f);
    }
}

// The window manager's fitting steps make any saved window cover its canvas exactly.
TEST(RectTransform, WindowFittingStepsCoverTheCanvasWhateverTheSavedPlacement) {
    UiWorld world;
    for (const Vector2 screen : {Vector2(1080, 1920), Vector2(720, 1280), Vector2(1920, 1080)}) {
        world.events().SetScreenSize(screen);
        GameObject& window = world.Element(
            "setup_ui", {{0.2f, 0.3f}, {0.4f, 0.9f}, {33, -12}, {77, 55}, {0.1f, 0.8f}});
        window.transform().setLocalPosition({5, 6, 7});
        window.transform().setLocalScale({0.5f, 0.5f, 0.5f});

        auto& rt = *window.GetComponent<RectTransform>();
        window.transform().setLocalPosition({0, 0, 0});
        window.transform().setLocalScale({1, 1, 1});
        rt.setAnchoredPosition({0.5f, 0.5f});
        rt.SetInsetAndSizeFromParentEdge(RectEdge::Top, 0, 0);
        rt.SetInsetAndSizeFromParentEdge(RectEdge::Right, 0, 0);
        rt.SetInsetAndSizeFromParentEdge(RectEdge::Bottom, 0, 0);
        rt.SetInsetAndSizeFromParentEdge(RectEdge::Left, 0, 0);
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({1, 1});

        ExpectRect(UiLayout::CanvasRect(rt), world.canvas().rect(), "window");
        ExpectRect(UiLayout::ScreenRect(rt), {0, 0, screen.x, screen.y}, "window on screen");
        world.scene().DestroyImmediate(window);
    }
}

TEST(RectTransform, AnchoredPositionAndLocalPositionFollowEachOther) {
    UiWorld world;
    GameObject& e = world.Element("TopLeft", {{0, 1}, {0, 1}, {100, -50}, {80, 40}, {0.5f, 0.5f}});
    auto& rt = *e.GetComponent<RectTransform>();
    e.transform().setLocalPosition(
        {e.transform().localPosition().x, e.transform().localPosition().y, 3});
    // The anchor reference point is the canvas's upper-left corner, (-540, 960) from its centre.
    EXPECT_EQ(e.transform().localPosition(), Vector3(-440, 910, 3));

    // Code (or a tween) moving the Transform moves the anchored position with it.
    e.transform().setLocalPosition({0, 0, 3});
    EXPECT_EQ(rt.anchoredPosition(), Vector2(540, -960));
    ExpectRect(UiLayout::CanvasRect(rt), {500, 940, 80, 40}, "moved by its Transform");

    // A world-space move (as a position tween makes) lands in the layout too.
    e.transform().setPosition({10, 20, 3});
    EXPECT_EQ(rt.anchoredPosition(), Vector2(550, -940));

    // Changing anchors keeps the anchored position, not the local position.
    rt.setAnchorMin({1, 1});
    rt.setAnchorMax({1, 1});
    EXPECT_EQ(rt.anchoredPosition(), Vector2(550, -940));
    EXPECT_EQ(e.transform().localPosition(), Vector3(540 + 550, 960 - 940, 3));
}

TEST(RectTransform, AScreenResizeKeepsAnchoredElementsAtTheirEdges) {
    UiWorld world;
    world.canvas().matchWidthOrHeight = 0;
    GameObject& corner = world.Element("Corner", {{1, 1}, {1, 1}, {-20, -30}, {100, 60}, {1, 1}});
    world.Step();
    world.events().SetScreenSize({1080, 2400});  // a taller phone: the canvas grows to 1080 × 2400
    const auto& rt = *corner.GetComponent<RectTransform>();
    ExpectRect(UiLayout::ScreenRect(rt), {1080 - 20 - 100, 2400 - 30 - 60, 100, 60},
               "after the resize");
    world.Step();  // the layout pass brings the Transform in line
    EXPECT_EQ(rt.anchoredPosition(), Vector2(-20, -30));
    EXPECT_NEAR(corner.transform().localPosition().y, 1200 - 30,
                1e-3f);  // the pivot is the upper edge
}

// The layout pass revisits only what may have moved since the previous one; after each of these
// changes made between frames (none of them touching the corner element itself), the next frame
// must still leave the element where its rectangle puts it: a sync of its own moves it no more.
TEST(RectTransform, TheLayoutPassFollowsEveryChangeThatMovesAnElement) {
    struct Case {
        const char* what;
        std::function<void(UiWorld&, GameObject& panel, GameObject& other)> change;
    };
    const Case cases[] = {
        {"the panel grows",
         [](UiWorld&, GameObject& panel, GameObject&) {
             panel.GetComponent<RectTransform>()->setSizeDelta({60, 30});
         }},
        {"the panel's pivot moves",
         [](UiWorld&, GameObject& panel, GameObject&) {
             panel.GetComponent<RectTransform>()->setPivot({0, 0});
         }},
        {"the panel's anchors spread",
         [](UiWorld&, GameObject& panel, GameObject&) {
             panel.GetComponent<RectTransform>()->setAnchorMax({0.9f, 0.9f});
         }},
        {"the canvas matches the other side",
         [](UiWorld& world, GameObject&, GameObject&) { world.canvas().matchWidthOrHeight = 1; }},
        {"the screen turns",
         [](UiWorld& world, GameObject&, GameObject&) {
             world.events().SetScreenSize({2400, 1080});
         }},
        {"the panel goes under a smaller one",
         [](UiWorld&, GameObject& panel, GameObject& other) {
             panel.transform().SetParent(&other.transform(), false);
         }},
        {"a canvas of its own on the panel's parent",
         [](UiWorld&, GameObject& panel, GameObject& other) {
             panel.transform().SetParent(&other.transform(), false);
             other.transform().SetParent(nullptr, false);
             other.AddComponent<Canvas>();
         }},
    };
    for (const Case& c : cases) {
        UiWorld world;
        world.events().SetScreenSize({1080, 2400});
        // The panel spans most of its parent, so the parent's size gives it its own.
        GameObject& panel = world.Element("Panel", {{0.1f, 0.2f}, {0.9f, 0.8f}, {0, 0}, {0, 0}});
        GameObject& other =
            world.Element("Other", {.anchoredPosition = {100, 300}, .sizeDelta = {120, 80}});
        GameObject& corner =
            world.Element("Corner", {{1, 1}, {1, 1}, {-10, -10}, {50, 50}, {1, 1}}, &panel);
        world.Step(3);
        c.change(world, panel, other);
        world.Step();
        auto& rt = *corner.GetComponent<RectTransform>();
        const Vector3 placed = corner.transform().localPosition();
        rt.SyncTransform();
        EXPECT_EQ(corner.transform().localPosition(), placed) << c.what;
        EXPECT_EQ(rt.anchoredPosition(), Vector2(-10, -10)) << c.what;
    }
}

// A change of parents alone makes the pass look again only at the roots above the elements it
// knew: after each move the moved element must still stand where a sync of its own puts it,
// also under a root that held no element before, and for an element that came out of a hidden
// template (never laid out there).
TEST(RectTransform, TheLayoutPassFindsElementsMovedUnderRootsThatHeldNone) {
    struct Case {
        const char* what;
        std::function<GameObject&(UiWorld&, GameObject& panel, GameObject& badge)> move;
    };
    const Case cases[] = {
        {"the panel goes under a new plain root",
         [](UiWorld& world, GameObject& panel, GameObject&) -> GameObject& {
             GameObject& plain = world.scene().CreateGameObject("Plain");
             plain.transform().setLocalPosition({40, 50, 0});
             panel.transform().SetParent(&plain.transform(), false);
             return panel.transform().GetChild(0).gameObject();
         }},
        {"the panel becomes a root of its own",
         [](UiWorld&, GameObject& panel, GameObject&) -> GameObject& {
             panel.transform().SetParent(nullptr, false);
             return panel.transform().GetChild(0).gameObject();
         }},
        {"a hidden template's element goes under a new plain root",
         [](UiWorld& world, GameObject&, GameObject& badge) -> GameObject& {
             GameObject& plain = world.scene().CreateGameObject("Plain");
             badge.transform().SetParent(&plain.transform(), false);
             return badge;
         }},
        {"a hidden template's element goes under the panel",
         [](UiWorld&, GameObject& panel, GameObject& badge) -> GameObject& {
             badge.transform().SetParent(&panel.transform(), false);
             return badge;
         }},
    };
    for (const Case& c : cases) {
        UiWorld world;
        GameObject& panel = world.Element("Panel", {{0.1f, 0.2f}, {0.9f, 0.8f}, {0, 0}, {0, 0}});
        world.Element("Corner", {{1, 1}, {1, 1}, {-10, -10}, {50, 50}, {1, 1}}, &panel);
        // The badge sits in the corner of its template's own rectangle.
        GameObject& holder = ObjectFactory::CreateHeld(world.scene(), "Template", nullptr);
        holder.AddComponent<RectTransform>().setSizeDelta({300, 200});
        GameObject& badge = world.scene().CreateGameObject("Badge", &holder.transform());
        auto& badgeRect = badge.AddComponent<RectTransform>();
        badgeRect.setAnchorMin({1, 1});
        badgeRect.setAnchorMax({1, 1});
        badgeRect.setAnchoredPosition({-7, -9});
        badgeRect.setSizeDelta({20, 20});
        ObjectFactory::MarkAsset(holder);
        world.Step(3);
        GameObject& moved = c.move(world, panel, badge);
        world.Step();
        auto& rt = *moved.GetComponent<RectTransform>();
        const Vector3 placed = moved.transform().localPosition();
        rt.SyncTransform();
        EXPECT_EQ(moved.transform().localPosition(), placed) << c.what;
    }
}

// Between layout changes the pass re-syncs only the elements whose Transform changed, in the
// subtrees that changed. Code moves, turns and scales elements (and a plain object between
// them) through their Transforms at random; after every frame each element must stand exactly
// where a world that also syncs every element itself after each frame has it, bit for bit.
// Fractional anchors make a move taken into the anchored position round on its way back.
TEST(RectTransform, TheLayoutPassLeavesEveryElementWhereSyncingAllWouldBitForBit) {
    struct Placed {
        Vector3 local;
        Vector2 anchored;
        bool operator==(const Placed&) const = default;
    };
    const auto run = [](bool syncEveryElement) {
        UiWorld world;
        GameObject& panel =
            world.Element("Panel", {{0.13f, 0.21f}, {0.87f, 0.79f}, {3.3f, -1.7f}, {0, 0}});
        GameObject& plain = world.scene().CreateGameObject("Plain", &panel.transform());
        GameObject& deep = world.Element(
            "Deep", {{0.3f, 0.7f}, {0.3f, 0.7f}, {10.1f, 20.3f}, {50, 50}, {0.25f, 0.75f}}, &plain);
        GameObject& leaf = world.Element(
            "Leaf", {{0.61f, 0.17f}, {0.61f, 0.17f}, {-7.7f, 1.9f}, {30, 20}}, &panel);
        GameObject& side = world.Element("Side", {{0.9f, 0.1f}, {0.9f, 0.1f}, {0.7f, 0.3f}});
        const std::vector<GameObject*> elements{&panel, &deep, &leaf, &side};
        const std::vector<GameObject*> movers{&panel, &plain, &deep, &leaf, &side};
        std::mt19937 rng(11);
        std::vector<std::vector<Placed>> frames;
        world.Step();
        for (int frame = 0; frame < 400; ++frame) {
            for (int change = static_cast<int>(rng() % 3); change > 0; --change) {
                GameObject& object = *movers[rng() % movers.size()];
                Transform& t = object.transform();
                const float a = static_cast<float>(static_cast<int>(rng() % 2001) - 1000) * 0.0137f;
                switch (rng() % 5) {
                    case 0:
                        t.setLocalPosition({a, t.localPosition().y * 0.5f + 0.01f, 2});
                        break;
                    case 1:
                        t.setPosition(t.position() + Vector3(0.013f, -a, 0));
                        break;
                    case 2:
                        t.setLocalScale(Vector3(1 + a * 0.01f));
                        break;
                    case 3:
                        t.setLocalRotation(EulerDegrees({0, 0, a}));
                        break;
                    default:
                        if (auto* rt = object.GetComponent<RectTransform>())
                            rt->setAnchoredPosition({a, 0.1f - a});
                        break;
                }
            }
            world.Step();
            std::vector<Placed> placed;
            for (GameObject* e : elements) {
                auto& rt = *e->GetComponent<RectTransform>();
                if (syncEveryElement)
                    rt.SyncTransform();
                placed.push_back({e->transform().localPosition(), rt.anchoredPosition()});
            }
            frames.push_back(placed);
        }
        return frames;
    };
    const auto passOnly = run(false);
    const auto everySynced = run(true);
    ASSERT_EQ(passOnly.size(), everySynced.size());
    for (std::size_t f = 0; f < passOnly.size(); ++f) {
        for (std::size_t e = 0; e < passOnly[f].size(); ++e) {
            ASSERT_TRUE(passOnly[f][e] == everySynced[f][e]) << "frame " << f << ", element " << e;
        }
    }
}

TEST(RectTransform, ScalesOfTheChainShrinkTheScreenRectangle) {
    UiWorld world;
    GameObject& group =
        world.Element("Group", {.anchoredPosition = {100, 0}, .sizeDelta = {400, 400}});
    group.transform().setLocalScale({0.5f, 0.5f, 1});
    GameObject& child =
        world.Element("Child", {.anchoredPosition = {100, 100}, .sizeDelta = {100, 100}}, &group);
    child.transform().setLocalScale({2, 2, 1});
    // Child pivot: group pivot (640, 960) + 0.5 × (100, 100); its size 100 × 2 × 0.5.
    ExpectRect(UiLayout::CanvasRect(*child.GetComponent<RectTransform>()), {640, 960, 100, 100},
               "scaled chain");
    EXPECT_NEAR(UiLayout::PixelScale(child), 1.0f, 1e-5f);
}

TEST(RectTransform, CopiesTakeTheCurrentPlacementIncludingTransformMoves) {
    UiWorld world;
    GameObject& e = world.Element("Coin", {.sizeDelta = {50, 50}});
    e.transform().setLocalPosition({-30, 42, 0});
    GameObject& copy = world.scene().Instantiate(e, &world.canvasObject().transform());
    world.Step();
    const auto& rt = *copy.GetComponent<RectTransform>();
    EXPECT_EQ(rt.anchoredPosition(), Vector2(-30, 42));
    EXPECT_EQ(rt.sizeDelta(), Vector2(50, 50));
    ExpectRect(UiLayout::CanvasRect(rt), {540 - 30 - 25, 960 + 42 - 25, 50, 50}, "copy");
}

TEST(RectTransform, SizeWithCurrentAnchorsSubtractsTheAnchorSpan) {
    UiWorld world;
    GameObject& panel = world.Element("Panel", {.sizeDelta = {400, 200}});
    auto& rt = *world.Element("Bar", {{0.25f, 0}, {0.75f, 0}, {0, 0}, {0, 10}, {0.5f, 0}}, &panel)
                    .GetComponent<RectTransform>();
    rt.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 300);
    EXPECT_NEAR(rt.rect().width, 300, 1e-4f);
    EXPECT_NEAR(rt.sizeDelta().x, 100, 1e-4f);
}

}  // namespace
}  // namespace engine::test
