// Pointer presses: the topmost hit in draw order takes them; what hides or shields elements.
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

namespace engine::test {
namespace {

// These points lie at half the buttons' height: 640 is inside both spans, 400 only in A's and 900
// only in B's.
constexpr Vector2 kOverlap{640, 960};
constexpr Vector2 kOnlyA{400, 960};
constexpr Vector2 kOnlyB{900, 960};

// Two overlapping buttons on a 1080 × 1920 canvas: A spans x 340..740, B (a later sibling, so
// drawn over A) x 540..940; both y 910..1010. The overlap is x 540..740.
struct TwoButtons {
    TwoButtons() {
        a = &MakeButton("A", {0, 0});
        b = &MakeButton("B", {200, 0});
    }
    // Makes a button 400 × 100 units in size, placed from the centre of its parent, that notes its
    // name in `clicked`. The parent defaults to none, which puts it directly on the world's
    // canvas.
    Button& MakeButton(std::string name, Vector2 at, GameObject* parent = nullptr) {
        GameObject& object = world.Element(
            std::move(name), {.anchoredPosition = at, .sizeDelta = {400, 100}}, parent);
        object.AddComponent<Image>();
        Button& button = object.AddComponent<Button>();
        // The subscription must be stored, as a dropped one ends at once. The callback keeps the
        // address of this fixture, so a TwoButtons must not be copied or moved once built.
        subscriptions.push_back(button.OnClick().Subscribe(
            [this, &button] { clicked.push_back(button.gameObject().name()); }));
        return button;
    }
    // Gives the button that took the press, or null when none did.
    Button* Press(Vector2 p) { return world.events().PressAt(p); }

    // Members are destroyed in reverse order, so the subscriptions end first, while the list they
    // write to and the world with its buttons still exist.
    UiWorld world;
    Button* a = nullptr;
    Button* b = nullptr;
    std::vector<std::string> clicked;
    std::vector<Subscription> subscriptions;
};

TEST(Pointer, TheLaterSiblingIsOnTop) {
    TwoButtons t;
    EXPECT_EQ(t.Press(kOverlap), t.b);
    EXPECT_EQ(t.Press(kOnlyA), t.a);
    EXPECT_EQ(t.Press(kOnlyB), t.b);
    EXPECT_EQ(t.Press({100, 100}), nullptr);
    EXPECT_EQ(t.clicked, (std::vector<std::string>{"B", "A", "B"}));

    // A now comes after B among the siblings, so the same point goes to the other button.
    t.a->transform().SetAsLastSibling();
    EXPECT_EQ(t.Press(kOverlap), t.a);
}

TEST(Pointer, HiddenOrTransparentElementsAreNotHit) {
    struct Case {
        const char* what;
        void (*hide)(Button& b);
        bool hidden;
    };
    // `hidden` tells whether a press on the overlap falls through B to A. Half transparency does
    // not hide an element, and a disabled group has no effect even at alpha 0.
    const Case cases[] = {
        {"inactive", [](Button& btn) { btn.gameObject().SetActive(false); }, true},
        {"group blocks no raycasts",
         [](Button& btn) { btn.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false; },
         true},
        {"group alpha 0",
         [](Button& btn) { btn.gameObject().AddComponent<CanvasGroup>().setAlpha(0); }, true},
        {"group alpha 0.5",
         [](Button& btn) { btn.gameObject().AddComponent<CanvasGroup>().setAlpha(0.5f); }, false},
        {"disabled group",
         [](Button& btn) {
             auto& g = btn.gameObject().AddComponent<CanvasGroup>();
             g.setAlpha(0);
             g.setEnabled(false);
         },
         false},
        {"graphic not a raycast target",
         [](Button& btn) { btn.gameObject().GetComponent<Image>()->setRaycastTarget(false); },
         true},
    };
    for (const Case& c : cases) {
        TwoButtons t;
        c.hide(*t.b);
        EXPECT_EQ(t.Press(kOverlap), c.hidden ? t.a : t.b) << c.what;
    }
}

TEST(Pointer, ABackdropShieldsWhatLiesUnderItButLabelsDoNot) {
    TwoButtons t;
    // The label spans x 240..1040 and is drawn over both buttons, yet the press passes through its
    // Text to B.
    GameObject& label =
        t.world.Element("Label", {.anchoredPosition = {100, 0}, .sizeDelta = {800, 100}});
    label.AddComponent<Text>().setText("not in the way");
    EXPECT_EQ(t.Press(kOverlap), t.b);

    // The backdrop fills the canvas and its Image is hit first. With no button on it or above it
    // the press ends there: the result is null although the pointer is over the UI.
    GameObject& backdrop =
        t.world.Element("Backdrop", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    backdrop.AddComponent<Image>().setColor({0, 0, 0, 0.5f});
    EXPECT_EQ(t.Press(kOverlap), nullptr);
    EXPECT_EQ(t.Press(kOnlyA), nullptr);
    EXPECT_TRUE(t.world.events().IsPointerOverUi(kOnlyA));
    EXPECT_EQ(t.clicked, (std::vector<std::string>{"B"}));
}

TEST(Pointer, APressOnAChildGoesToTheButtonAboveIt) {
    TwoButtons t;
    GameObject& icon = t.world.Element("Icon", {.sizeDelta = {40, 40}}, &t.a->gameObject());
    icon.AddComponent<Image>();
    // The icon sits on A's centre (540, 960), which B covers too: B, a later sibling of A,
    // draws over A's whole subtree.
    EXPECT_EQ(t.Press({540, 960}), t.b);
    t.a->transform().SetAsLastSibling();
    // The raycast names the topmost object hit, here the icon, which has no button of its own; the
    // press then climbs from it to A.
    EXPECT_EQ(t.world.events().RaycastAt({540, 960}), &icon);
    EXPECT_EQ(t.Press({540, 960}), t.a);
}

TEST(Pointer, AClickNeedsTheReleaseOverTheSameButton) {
    TwoButtons t;
    UiEventSystem& events = t.world.events();
    // Each pointer id is tracked on its own. Pointer 3 is released over another button and clicks
    // nothing; pointer 4 strays over B but is released inside A, at a different point, and still
    // clicks.
    events.PointerDown(3, kOnlyA);
    EXPECT_EQ(events.PointerUp(3, kOnlyB), nullptr);
    events.PointerDown(4, kOnlyA);
    events.PointerMove(4, kOnlyB);
    EXPECT_EQ(events.PointerUp(4, {420, 980}), t.a);
    EXPECT_EQ(events.PointerUp(5, kOnlyA), nullptr);  // never went down
    EXPECT_EQ(t.clicked, (std::vector<std::string>{"A"}));
}

TEST(Pointer, ACanvasWithAHigherSortingOrderIsOnTopOfEarlierOnes) {
    TwoButtons t;
    GameObject& overlay = t.world.scene().CreateGameObject("Overlay");
    overlay.AddComponent<Canvas>().sortingOrder = 1;
    overlay.AddComponent<RectTransform>();
    // C spans x 240..640 at the same height as A, so it covers the tested point at x = 400.
    Button& c = t.MakeButton("C", {-100, 0}, &overlay);
    EXPECT_EQ(t.Press(kOnlyA), &c);
    // Raising the first canvas above the overlay reverses the result with no frame stepped in
    // between.
    t.world.canvas().sortingOrder = 2;
    EXPECT_EQ(t.Press(kOnlyA), t.a);
}

TEST(Pointer, ScreenPixelsFollowTheCanvasScale) {
    TwoButtons t;
    t.world.events().SetScreenSize({540, 960});  // half the reference: 0.5 pixels per unit
    // Halving A's 340..740 by 910..1010 gives 170..370 by 455..505, which holds the point (200,
    // 480).
    EXPECT_EQ(UiLayout::ScreenRect(t.a->gameObject()), (Rect{170, 455, 200, 50}));
    EXPECT_EQ(t.Press({200, 480}), t.a);
    EXPECT_EQ(t.Press(kOnlyA), nullptr);  // (400, 960) is the top edge of this screen now
    // Window coordinates count from the top: 100 from the top is 860 from the bottom.
    EXPECT_EQ(UiEventSystem::FromWindowPixels({200, 100}, {540, 960}), Vector2(200, 860));
}

TEST(Pointer, ASliderTakesPressesAndDrags) {
    TwoButtons t;
    GameObject& object =
        t.world.Element("Slider", {.anchoredPosition = {0, -400}, .sizeDelta = {400, 40}});
    object.AddComponent<Image>();
    Slider& slider = object.AddComponent<Slider>();
    std::vector<float> values;
    Subscription s = slider.onValueChanged().Subscribe([&](float v) { values.push_back(v); });
    // The slider covers x 340..740 and y 540..580, so the press gives (440 - 340) / 400 = 0.25.
    // The drag goes on outside the rectangle, and the release at the same point announces no third
    // value.
    UiEventSystem& events = t.world.events();
    events.PointerDown(1, {440, 560});   // a quarter along x 340..740
    events.PointerMove(1, {1000, 560});  // past the end: clamped
    events.PointerUp(1, {1000, 560});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 0.25f, 1e-5f);
    EXPECT_EQ(values[1], 1.0f);
    // The same press would bring the value back to 0.25 if the slider still took it.
    slider.interactable = false;
    events.PointerDown(2, {440, 560});
    EXPECT_EQ(slider.value(), 1.0f);
}

}  // namespace
}  // namespace engine::test
