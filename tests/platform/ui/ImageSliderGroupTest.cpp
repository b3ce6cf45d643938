// Image fill and native size, slider ranges, and canvas-group opacity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiWorld.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"

namespace engine::test {
namespace {

// Makes an opaque white sprite with four bytes per pixel. The width is widened first so that the
// whole product is computed as `std::size_t`; 64 × 32 gives 8192 bytes.
std::unique_ptr<Sprite> SolidSprite(std::string name, int w, int h) {
    return std::make_unique<Sprite>(std::move(name), w, h,
                                    std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255));
}

TEST(Image, FillAmountStaysWithinZeroAndOne) {
    UiWorld world;
    Image& image = world.Element("Fill", {}).AddComponent<Image>();
    const struct {
        float set, expected;
    } cases[] = {
        {0.3f, 0.3f}, {-0.5f, 0}, {1.7f, 1}, {1, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    // NaN needs its own care, since every ordered comparison with it is false and a plain clamp
    // would let it through; it has to read as 0.
    for (const auto& c : cases) {
        image.setFillAmount(c.set);
        EXPECT_EQ(image.fillAmount(), c.expected) << c.set;
    }
    // A template may hold any number; reading it back is still within range.
    const std::vector<GameObject*> loaded = BuildFromJsonText(
        world.scene(), R"({"name": "Bar", "components": [{"type": "Image", "fillAmount": 2.5}]})",
        "fill test");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->GetComponent<Image>()->fillAmount(), 1.0f);
}

TEST(Image, AFilledImageDrawsTheFilledPartWithMatchingTextureCoordinates) {
    UiWorld world;
    Image& image = world.Element("Fill", {}).AddComponent<Image>();
    image.type = ImageType::Filled;
    image.setFillAmount(0.25f);
    const Rect r{0, 0, 200, 50};
    struct Case {
        FillMethod method;
        FillOrigin origin;
        Rect rect, uv;
    };
    // A quarter of a 200 × 50 rectangle is 50 wide when filled horizontally and 12.5 high when
    // filled vertically. Filling from the end starts at 200 - 50 = 150, and the texture at 0.75.
    // Rectangle and texture shrink together, so the picture is cut off and not squeezed.
    for (const Case& c :
         {Case{FillMethod::Horizontal, FillOrigin::Start, {0, 0, 50, 50}, {0, 0, 0.25f, 1}},
          Case{FillMethod::Horizontal, FillOrigin::End, {150, 0, 50, 50}, {0.75f, 0, 0.25f, 1}},
          Case{FillMethod::Vertical, FillOrigin::Start, {0, 0, 200, 12.5f}, {0, 0, 1, 0.25f}}}) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        const Image::Quad q = image.DrawQuad(r);
        EXPECT_EQ(q.rect, c.rect);
        EXPECT_EQ(q.uv, c.uv);
    }
    // The fill amount is still 0.25 here, but a simple image ignores it.
    image.type = ImageType::Simple;
    EXPECT_EQ(image.DrawQuad(r).rect, r);
}

TEST(Image, NativeSizeIsTheSpritesPixelsAtItsDensity) {
    UiWorld world;
    // The anchors start apart on purpose: the element's size then depends on its parent, so taking
    // the native size has to bring them together as well.
    GameObject& object =
        world.Element("Flag", {{0.2f, 0.2f}, {0.8f, 0.8f}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    Image& image = object.AddComponent<Image>();
    auto& rt = *object.GetComponent<RectTransform>();
    image.SetNativeSize();  // no sprite: nothing changes
    EXPECT_EQ(rt.anchorMax(), Vector2(0.8f, 0.8f));

    Ref<Object> sprite = world.app().resources().Add("test/flag", SolidSprite("flag", 64, 32));
    image.sprite = sprite.As<Sprite>();
    image.SetNativeSize();
    // With the anchors together the size no longer depends on the parent, and the sprite's pixels
    // map one to one to units.
    EXPECT_EQ(rt.anchorMax(), rt.anchorMin());
    EXPECT_EQ(rt.rect().size(), Vector2(64, 32));
    image.sprite->pixelsPerUnit = 50;  // twice as dense as the canvas's reference: twice as big
    // Changing the density alone does not resize the element; the size is taken again here, as 64
    // × 100 / 50 = 128 by 32 × 100 / 50 = 64.
    image.SetNativeSize();
    EXPECT_EQ(rt.rect().size(), Vector2(128, 64));
}

TEST(Slider, ValueStaysInItsRange) {
    UiWorld world;
    Slider& slider = world.Element("Slider", {}).AddComponent<Slider>();
    std::vector<float> changes;
    // Each change that is announced lands in `changes`, so the list also proves which calls stayed
    // silent.
    Subscription s = slider.onValueChanged().Subscribe([&](float v) { changes.push_back(v); });
    slider.setValue(1.5f);
    EXPECT_EQ(slider.value(), 1.0f);
    slider.setValue(-1);
    EXPECT_EQ(slider.value(), 0.0f);
    slider.setValue(0);  // no change, no event
    EXPECT_EQ(changes, (std::vector<float>{1, 0}));

    // The maximum is raised first, because a minimum of 2 over the old maximum of 1 would turn the
    // range upside down. The value 0 fits 0..5, so this call announces nothing; the next one lifts
    // it to 2.
    slider.setMaxValue(5);
    slider.setMinValue(2);
    EXPECT_EQ(slider.value(), 2.0f);  // re-clamped into the new range, and told
    slider.wholeNumbers = true;
    slider.setValue(3.4f);
    EXPECT_EQ(slider.value(), 3.0f);
    // The value 3 in the range 2..5 is (3 - 2) / (5 - 2), a third of the way.
    EXPECT_NEAR(slider.normalizedValue(), 1.0f / 3.0f, 1e-6f);
    // The value 3 is now too high. Clamping to 2.5 and then rounding half up would give 3 again,
    // outside the range, so the result has to be a whole number that also fits.
    slider.setMaxValue(2.5f);
    EXPECT_EQ(slider.value(), 2.0f);  // the only whole number in [2, 2.5]
    EXPECT_EQ(changes, (std::vector<float>{1, 0, 2, 3, 2}));
    // The count stays at five, as this setter announces nothing.
    slider.SetValueWithoutNotify(2.5f);
    EXPECT_EQ(changes.size(), 5u);
}

TEST(Slider, ATemplateValueOutsideTheRangeReadsClamped) {
    UiWorld world;
    const std::vector<GameObject*> built = BuildFromJsonText(world.scene(), R"({
        "name": "MusicSlider",
        "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 7}]
    })",
                                                             "slider test");
    // An assertion and not an expectation, since the next line indexes the list.
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->GetComponent<Slider>()->value(), 1.0f);
}

TEST(Slider, TheFillAndHandleFollowTheValue) {
    UiWorld world;
    GameObject& object = world.Element("Slider", {.sizeDelta = {400, 40}});
    Slider& slider = object.AddComponent<Slider>();
    // The fill is stretched over its parent with no extra size, so its rectangle comes from its
    // anchors alone. The handle adds a fixed width of 40 around its centre.
    GameObject& fill =
        world.Element("Fill", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}, &object);
    GameObject& handle =
        world.Element("Handle", {{0, 0}, {0, 1}, {0, 0}, {40, 0}, {0.5f, 0.5f}}, &object);
    slider.fillRect = fill.GetComponent<RectTransform>();
    slider.handleRect = handle.GetComponent<RectTransform>();
    slider.setValue(0.75f);
    // The slider covers x 340..740 and y 940..980. Three quarters of 400 is 300, so the fill ends,
    // and the handle is centred, at x = 640.
    EXPECT_EQ(UiLayout::CanvasRect(*fill.GetComponent<RectTransform>()), (Rect{340, 940, 300, 40}));
    EXPECT_NEAR(UiLayout::CanvasRect(*handle.GetComponent<RectTransform>()).center().x, 640, 1e-3f);
}

TEST(CanvasGroup, AlphaMultipliesDownTheTree) {
    UiWorld world;
    GameObject& outer = world.Element("Settle", {});
    outer.AddComponent<CanvasGroup>().setAlpha(0.5f);
    GameObject& inner = world.Element("Inner", {}, &outer);
    inner.AddComponent<CanvasGroup>().setAlpha(0.5f);
    GameObject& leaf = world.Element("Flag", {}, &inner);
    Image& image = leaf.AddComponent<Image>();
    image.setColor({1, 1, 1, 0.8f});

    // The two groups give 0.5 × 0.5 = 0.25, and the image's own 0.8 brings the drawn alpha to 0.2.
    // The image's own alpha counts only in the drawn colour, not in the groups' product.
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(leaf), 0.25f, 1e-6f);
    EXPECT_NEAR(image.drawColor().a, 0.2f, 1e-6f);
    std::vector<UiDrawItem> items = UiLayout::DrawList(world.scene());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].color.a, 0.2f, 1e-6f);

    // Only the outer group is left to count: 0.5 × 0.8 = 0.4.
    inner.GetComponent<CanvasGroup>()->setEnabled(false);  // a disabled group has no effect
    EXPECT_NEAR(image.drawColor().a, 0.4f, 1e-6f);
    outer.GetComponent<CanvasGroup>()->setAlpha(1.5f);  // clamped to 1
    EXPECT_EQ(outer.GetComponent<CanvasGroup>()->alpha(), 1.0f);
    outer.GetComponent<CanvasGroup>()->setAlpha(0);  // an invisible subtree is not drawn
    EXPECT_TRUE(UiLayout::DrawList(world.scene()).empty());
}

}  // namespace
}  // namespace engine::test
