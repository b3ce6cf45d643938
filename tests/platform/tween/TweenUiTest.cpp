/*
 * Checks tweens on UI components: fades of canvas groups, images and text, the fill of an image,
 * and Retarget, which gives a running fill tween a new end value in place of making a new tween.
 * The tests step a world and compare the component's value with the expected one. Retarget answers
 * false when it cannot restart the tween, and the caller then has to make a new one.
 */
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
    // This fade and the fill below run on the same image at once; neither may disturb the other's
    // property.
    Tweens::Fade(image, 0.5f, 0.5f).SetEase(Ease::Linear);
    Tweens::Fade(text, 0, 0.5f);
    Tweens::FillAmount(image, 0.6f, 0.2f).SetEase(Ease::Linear);
    // Halfway through the 0.2 s fill: 0.2 + 0.4 * 0.5 = 0.4. The 0.5 s fade of the group is a
    // fifth done: 0.2.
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
    // Only the Image goes, its object stays; the loss of the component alone has to end the tween.
    world.scene().Destroy(image);
    world.StepSeconds(1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completed, 0);
}

// A bar chasing a new fraction every frame: a retargeted tween shows, bit for bit, what a new
// tween with the same settings in place of the killed one shows, also after a pause in the
// chase lets the tween finish (then a new one is needed).
TEST(TweenUi, RetargetedFillShowsWhatANewTweenEachFrameShows) {
    TweenWorld world;
    Image& remade = world.Create("Remade").AddComponent<Image>();
    Image& retargeted = world.Create("Retargeted").AddComponent<Image>();
    Tween a;
    Tween b;
    int made = 0;
    auto chase = [&](float fraction) {
        // On the first call both handles are empty: the kill has nothing to do, and Retarget
        // returns false, so the first tween is made below.
        a.Kill();
        a = Tweens::FillAmount(remade, fraction, 0.2f).SetEase(Ease::InOutSine);
        if (!b.Retarget(fraction)) {
            b = Tweens::FillAmount(retargeted, fraction, 0.2f).SetEase(Ease::InOutSine);
            ++made;
        }
    };
    for (int frame = 0; frame < 120; ++frame) {
        // The modulo makes the target jump back from 0.36 to 0 at frame 37, so the bar is chased
        // down as well as up.
        if (frame < 40 || frame >= 100)  // frames 40..99: nobody chases, the tweens end
            chase(0.01f * static_cast<float>(frame % 37));
        world.Step();
        ASSERT_EQ(retargeted.fillAmount(), remade.fillAmount()) << "frame " << frame;
    }
    // One for the empty handle in frame 0 and one in frame 100, after the idle frames let the 0.2
    // s tween finish.
    EXPECT_EQ(made, 2);
}

TEST(TweenUi, RetargetRefusesWhatItCannotRestart) {
    TweenWorld world;
    Image& image = world.Create("Fill").AddComponent<Image>();
    GameObject& mover = world.Create("Mover");
    EXPECT_FALSE(Tween().Retarget(1)) << "empty handle";
    EXPECT_FALSE(Tweens::Move(mover.transform(), {1, 0, 0}, 1).Retarget(1)) << "not a float";
    Tween nested = Tweens::FillAmount(image, 1, 1);
    Tweens::Sequence().Append(nested);
    EXPECT_FALSE(nested.Retarget(0.5f)) << "inside a sequence";
    Tween done = Tweens::FillAmount(image, 1, 0.1f);
    world.StepSeconds(0.2f);
    EXPECT_FALSE(done.Retarget(0.5f)) << "finished";
    Tween killed = Tweens::FillAmount(image, 1, 1);
    killed.Kill();
    EXPECT_FALSE(killed.Retarget(0.5f)) << "killed";
    EXPECT_FALSE(Tweens::Sequence().Retarget(0.5f)) << "a sequence";
    // Tied to another object that is then destroyed: inactive, and the fill is left alone.
    GameObject& holder = world.Create("Holder");
    Image& left = world.Create("Left").AddComponent<Image>();
    left.setFillAmount(0.25f);
    Tween orphan = Tweens::FillAmount(left, 1, 1).SetTarget(Ref<Object>(&holder));
    world.scene().DestroyImmediate(holder);
    EXPECT_FALSE(orphan.Retarget(0.5f)) << "target destroyed";
    world.Step();
    EXPECT_EQ(left.fillAmount(), 0.25f);
    // Declared before the tween whose callback captures it and filled afterwards. It is then a
    // live fill tween outside a sequence, so the running pass is the reason left to refuse.
    Tween inPass;
    // Starts as true, so the check also fails if the callback never runs.
    bool answer = true;
    Tweens::FillAmount(image, 0, 1).OnUpdate([&] { answer = inPass.Retarget(0.5f); });
    inPass = Tweens::FillAmount(image, 1, 1);
    world.Step();
    EXPECT_FALSE(answer) << "during the tween pass";
}

}  // namespace
}  // namespace engine
