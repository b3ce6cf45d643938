// Buttons: the click stream, its subscriptions' lifetimes, and when a button ignores clicks.
#include <gtest/gtest.h>

#include <vector>

#include "UiWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace engine::test {
namespace {

// A component that listens to a button for as long as it lives.
class ClickCounter final : public ComponentOf<ClickCounter> {
public:
    static constexpr std::string_view kTypeName = "ClickCounter";
    // The callback captures `this`, so the subscription is kept as a member: it ends when the
    // component is destroyed, before the captured pointer can dangle. Listening again replaces the
    // earlier subscription, which ends it.
    void Listen(Button& button) {
        subscription_ = button.OnClick().Subscribe([this] { ++clicks; });
    }
    int clicks = 0;

private:
    Subscription subscription_;
};

// The Image gives the button a graphic to tint and an area that presses can hit. The scene owns
// the result, so the reference is good only while the world lives and the object has not been
// destroyed.
Button& MakeButton(UiWorld& world, std::string name = "Button") {
    GameObject& object = world.Element(std::move(name), {.sizeDelta = {200, 100}});
    object.AddComponent<Image>();
    return object.AddComponent<Button>();
}

TEST(Button, ClickReachesEverySubscriberInSubscriptionOrder) {
    UiWorld world;
    Button& button = MakeButton(world);
    std::vector<int> calls;
    Subscription a = button.OnClick().Subscribe([&] { calls.push_back(1); });
    Subscription b = button.OnClick().Subscribe([&] { calls.push_back(2); });
    Subscription c = button.OnClick().Subscribe([&] { calls.push_back(3); });
    EXPECT_TRUE(button.Click());
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST(Button, ASubscriptionEndsWithItsSubscriber) {
    UiWorld world;
    Button& button = MakeButton(world);
    GameObject& listener = world.scene().CreateGameObject("Listener");
    ClickCounter& counter = listener.AddComponent<ClickCounter>();
    counter.Listen(button);
    int others = 0;
    Subscription other = button.OnClick().Subscribe([&] { ++others; });
    button.Click();
    EXPECT_EQ(counter.clicks, 1);

    world.scene().Destroy(listener);  // deferred to the end of the frame
    world.Step();
    // Only `other` is left: the counter's own subscription went with its component, without any
    // call to unsubscribe.
    EXPECT_EQ(button.OnClick().subscriberCount(), 1u);
    button.Click();  // would touch the destroyed counter if the subscription had survived
    EXPECT_EQ(others, 2);

    // A plain Subscription ends when reset or moved over.
    other = Subscription();
    EXPECT_EQ(button.OnClick().subscriberCount(), 0u);
}

TEST(Button, ASubscriptionOutlivingItsButtonIsInert) {
    UiWorld world;
    Button& button = MakeButton(world);
    int clicks = 0;
    Subscription subscription = button.OnClick().Subscribe([&] { ++clicks; });
    EXPECT_TRUE(subscription.active());
    // This takes effect at once, not at the end of the frame, so `button` must not be used from
    // here on; only the subscription may still be asked.
    world.scene().DestroyImmediate(button.gameObject());
    EXPECT_FALSE(subscription.active());
    subscription.Unsubscribe();  // harmless, and so is the destructor
    EXPECT_EQ(clicks, 0);
}

TEST(Button, SubscribersChangedDuringAClickTakeEffectAsExpected) {
    UiWorld world;
    Button& button = MakeButton(world);
    std::vector<int> calls;
    Subscription second;
    Subscription late;
    // `second` and `late` are declared before this callback because it captures them by reference;
    // `second` is still empty here and is filled below, before the first click. Click one records
    // 1, drops `second`, adds `late`, then records 3. Click two records 1, 3 and 4.
    Subscription first = button.OnClick().Subscribe([&] {
        calls.push_back(1);
        second.Unsubscribe();  // removed before its turn: skipped in this click
        // Without this check the second click would subscribe again and move the new subscription
        // over the old one. That would end the old one before its turn while the new one waited
        // for a third click, so 4 would be missing from the second click.
        if (!late.active())
            late = button.OnClick().Subscribe([&] { calls.push_back(4); });
    });
    second = button.OnClick().Subscribe([&] { calls.push_back(2); });
    Subscription third = button.OnClick().Subscribe([&] { calls.push_back(3); });
    button.Click();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));  // the late subscriber waits for the next click
    calls.clear();
    button.Click();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
}

TEST(Button, ASubscriberMayDestroyTheButton) {
    UiWorld world;
    Button& button = MakeButton(world);
    Scene& scene = world.scene();
    // The scene and the object are fetched before the click, so the callback need not go through
    // the button that it is about to destroy.
    GameObject& object = button.gameObject();
    int after = 0;
    Subscription destroyer = button.OnClick().Subscribe([&] { scene.DestroyImmediate(object); });
    Subscription later = button.OnClick().Subscribe([&] { ++after; });
    // A Ref turns empty when its target is destroyed, which makes it the way to ask about the
    // button after the click; the plain reference would dangle.
    Ref<Button> ref = button;
    EXPECT_TRUE(button.Click());
    EXPECT_FALSE(ref);
    EXPECT_EQ(after, 1);  // the click had started: its subscribers all hear it
}

TEST(Button, IgnoresClicksWhenItCannotBePressed) {
    // Each case breaks a single condition, on the button itself or on its parent, and everything
    // else stays pressable. The lambdas capture nothing, so they convert to plain function
    // pointers.
    struct Case {
        const char* what;
        void (*apply)(Button&, GameObject& parent);
    };
    const Case cases[] = {
        {"not interactable", [](Button& b, GameObject&) { b.interactable = false; }},
        {"component disabled", [](Button& b, GameObject&) { b.setEnabled(false); }},
        {"object inactive", [](Button& b, GameObject&) { b.gameObject().SetActive(false); }},
        {"parent inactive", [](Button&, GameObject& p) { p.SetActive(false); }},
        {"group not interactable",
         [](Button&, GameObject& p) { p.AddComponent<CanvasGroup>().interactable = false; }},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps one case's change from hiding the effect of the next.
        UiWorld world;
        GameObject& parent = world.Element("Parent", {.sizeDelta = {400, 400}});
        GameObject& object = world.Element("Button", {.sizeDelta = {200, 100}}, &parent);
        object.AddComponent<Image>();
        Button& button = object.AddComponent<Button>();
        int clicks = 0;
        Subscription s = button.OnClick().Subscribe([&] { ++clicks; });
        c.apply(button, parent);
        EXPECT_FALSE(button.IsInteractable()) << c.what;
        EXPECT_FALSE(button.Click()) << c.what;
        // The point is the centre of the 1080 × 1920 canvas. The button covers x 440..640 and y
        // 910..1010 around it, so the press fails because of the case's state and not because it
        // missed.
        EXPECT_EQ(world.events().PressAt({540, 960}), nullptr) << c.what;
        EXPECT_EQ(clicks, 0) << c.what;
    }
}

TEST(Button, TintsItsGraphicByState) {
    UiWorld world;
    Button& button = MakeButton(world);
    // This is a reference to the live component, so every check below reads the current tint.
    const Image& image = *button.gameObject().GetComponent<Image>();
    world.Step();
    EXPECT_EQ(image.tint(), button.normalColor);
    button.interactable = false;
    world.Step();
    EXPECT_EQ(image.tint(), button.disabledColor);
    button.interactable = true;
    // No frame is stepped between the click and the check: the pressed tint has to be set by the
    // click itself, directly from the disabled one.
    button.Click();
    EXPECT_EQ(image.tint(), button.pressedColor);
    world.Step(12);  // 0.2 s: the pressed tint (0.1 s) is over
    EXPECT_EQ(image.tint(), button.normalColor);
}

// A button asks the groups above it at every tint; what it learnt of them must follow groups
// that are added, switched, moved away from or destroyed after its first tint.
TEST(Button, TintFollowsTheGroupsAboveItAsTheyChange) {
    UiWorld world;
    GameObject& outer = world.Element("Outer", {.sizeDelta = {400, 400}});
    GameObject& inner = world.Element("Inner", {.sizeDelta = {300, 300}}, &outer);
    GameObject& object = world.Element("Button", {.sizeDelta = {200, 100}}, &inner);
    const Image& image = object.AddComponent<Image>();
    Button& button = object.AddComponent<Button>();
    // The first tint happens here with no group above, so whatever the button learnt from that has
    // to be given up when a group appears.
    world.Step();
    ASSERT_EQ(image.tint(), button.normalColor);

    CanvasGroup& group = outer.AddComponent<CanvasGroup>();
    group.interactable = false;
    world.Step();
    EXPECT_EQ(image.tint(), button.disabledColor) << "group added above";
    group.interactable = true;
    world.Step();
    EXPECT_EQ(image.tint(), button.normalColor) << "group made interactable";
    // The flag stays false while the group is disabled, so the normal tint shows that a disabled
    // group is ignored. Enabling it again brings the disabled tint back without setting the flag
    // anew.
    group.interactable = false;
    group.setEnabled(false);
    world.Step();
    EXPECT_EQ(image.tint(), button.normalColor) << "group switched off";
    group.setEnabled(true);
    world.Step();
    EXPECT_EQ(image.tint(), button.disabledColor) << "group switched on";

    // The canvas object lies outside `outer`, so the group no longer has any say over the button.
    object.transform().SetParent(&world.canvasObject().transform());
    world.Step();
    EXPECT_EQ(image.tint(), button.normalColor) << "button moved out from under the group";
    object.transform().SetParent(&inner.transform());
    world.Step();
    EXPECT_EQ(image.tint(), button.disabledColor) << "button moved back";

    // The new group starts out interactable. Once `group` is destroyed its reference must not be
    // used again, and the button has to answer to `nearer` alone.
    CanvasGroup& nearer = inner.AddComponent<CanvasGroup>();
    world.scene().DestroyImmediate(group);
    world.Step();
    EXPECT_EQ(image.tint(), button.normalColor) << "group destroyed, an interactable one nearer";
    nearer.interactable = false;
    world.Step();
    EXPECT_EQ(image.tint(), button.disabledColor) << "the nearer group";
}

}  // namespace
}  // namespace engine::test
