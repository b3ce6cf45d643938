#include <gtest/gtest.h>

#include "TweenWorld.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

using testing::TweenWorld;

TEST(TweenUi, FadesCanvasGroupsAndGraphicsAndFillsImages) {
    TweenWorld world;
    GameObject& panel = world.Create("Settle");
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    group.setAlpha(0);
    GameObject& fill = world.Create("Fill");
    Image& image = fill.AddComponent<Image>();
    image.setFillAmount(0.2f);
    image.setColor(Color(1, 0, 0, 1));
    GameObject& label = world.Create("GoldText");
    Text& text = label.AddComponent<Text>();

    Tweens::Fade(group, 1, 0.5f).SetEase(Ease::Linear);
    Tweens::Fade(image, 0.5f, 0.5f).SetEase(Ease::Linear);
    Tweens::Fade(text, 0, 0.5f);
    Tweens::FillAmount(image, 0.6f, 0.2f).SetEase(Ease::Linear);
    world.StepSeconds(0.1f);
    EXPECT_NEAR(image.fillAmount(), 0.4f, 1e-4f);
    EXPECT_NEAR(group.alpha(), 0.2f, 1e-4f);
    world.StepSeconds(0.4f);
    EXPECT_NEAR(group.alpha(), 1.0f, 1e-5f);
    EXPECT_NEAR(image.color().a, 0.5f, 1e-5f);
    EXPECT_NEAR(image.color().r, 1.0f, 1e-6f);  // only the alpha fades
    EXPECT_NEAR(text.color().a, 0.0f, 1e-5f);
    EXPECT_NEAR(image.fillAmount(), 0.6f, 1e-5f);
}

TEST(TweenUi, FadeOfARemovedImageStopsQuietly) {
    TweenWorld world;
    GameObject& object = world.Create("CountImage");
    Image& image = object.AddComponent<Image>();
    int completed = 0;
    Tween fade = Tweens::Fade(image, 0, 0.5f).OnComplete([&] { ++completed; });
    world.StepSeconds(0.1f);
    world.scene().Destroy(image);
    world.StepSeconds(1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completed, 0);
}

}  // namespace
}  // namespace engine
