// The window stack (UIManager, PopupBase) and the settings panel (setup) with its template.
#include <gtest/gtest.h>

#include <string>

#include "RaceUiWorld.h"
#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/SaveManager.h"
#include "platform/assets/ResourceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "ui/PopupBase.h"
#include "ui/UIManager.h"

namespace racer {
namespace {

// Drives the windows through the event bus, as game code would, and checks the result in the
// UIManager's list. gtest builds a new fixture for each test, so every test begins with its own
// world and an empty list.
class WindowsTest : public ::testing::Test {
protected:
    void Show(const std::string& name) { bus().Emit(CTEventType::SHOW_WINDOW, {EventArg(name)}); }
    EventManager& bus() { return *EventManager::Instance(); }
    UIManager& windows() { return *UIManager::Instance(); }
    // Index 0 is the window opened first. The expectation only records a bad index; at() then
    // throws std::out_of_range, so the test ends there instead of reading past the list.
    engine::GameObject& window(std::size_t i) {
        EXPECT_LT(i, windows().windows().size());
        return *windows().windows().at(i);
    }
    engine::GameObject& child(engine::GameObject& root, std::string_view name) {
        engine::GameObject* found = RaceUiWorld::Find(root, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Gives the loaded template itself, not a copy, so changes made to it before Show reach the
    // windows created afterwards.
    engine::GameObject& settingsTemplate() {
        return *world.app().resources().Load<engine::GameObject>("GUI/setup_ui");
    }

    RaceUiWorld world;
};

TEST_F(WindowsTest, SameWindowTwiceIsListedTwiceAndClosesOneByOne) {
    Show("setup_ui");
    Show("setup_ui");
    ASSERT_EQ(windows().windows().size(), 2u);
    // Ref is used because the test outlives the objects: it turns false once its target is
    // destroyed, where a plain reference would dangle.
    engine::Ref<engine::GameObject> first(window(0));
    engine::Ref<engine::GameObject> second(window(1));
    EXPECT_EQ(first->name(), "setup_ui");
    EXPECT_EQ(second->name(), "setup_ui");
    EXPECT_EQ(first->transform().parent(), &world.canvas().transform());
    // The last sibling index means the newest window lies on top of the others in the canvas.
    EXPECT_EQ(second->transform().GetSiblingIndex(), world.canvas().transform().childCount() - 1);

    first->GetComponent<PopupBase>()->OnClose();
    // Closing takes full effect over a frame, so the destroyed object is checked only after this
    // step.
    world.Step();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    ASSERT_EQ(windows().windows().size(), 1u);
    // The list must drop the closed entry itself, not just any entry of the same name; both
    // windows are called setup_ui.
    EXPECT_EQ(windows().windows().front(), second);
}

TEST_F(WindowsTest, CloseControlOfTheTemplateClosesItsWindow) {
    Show("setup_ui");
    world.Step();
    engine::Ref<engine::GameObject> shown(window(0));
    auto* close = child(*shown, "CloseButton").GetComponent<engine::Button>();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->Click());
    world.Step();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(windows().windows().empty());
}

TEST_F(WindowsTest, WindowCoversTheCanvasWhateverTheTemplateSaved) {
    engine::GameObject& saved = settingsTemplate();
    auto* savedRect = saved.GetComponent<engine::RectTransform>();
    ASSERT_NE(savedRect, nullptr);
    // Every saved value differs from the expected one, so the checks below pass only if opening
    // the window resets anchors, offsets and scale.
    savedRect->setAnchorMin({0.2f, 0.3f});
    savedRect->setAnchorMax({0.4f, 0.5f});
    savedRect->setSizeDelta({333, 77});
    savedRect->setAnchoredPosition({12, -40});
    saved.transform().setLocalScale({2, 3, 1});

    Show("setup_ui");
    engine::GameObject& shown = window(0);
    auto* rect = shown.GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->anchorMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->anchorMax(), engine::Vector2(1, 1));
    EXPECT_EQ(rect->offsetMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->offsetMax(), engine::Vector2(0, 0));
    EXPECT_EQ(shown.transform().localScale(), engine::Vector3(1, 1, 1));
    // Anchors from 0 to 1 with zero offsets should give the canvas's own size, and this confirms
    // it on the computed rectangle.
    const engine::Rect canvas = world.canvas().GetComponent<engine::RectTransform>()->rect();
    EXPECT_FLOAT_EQ(rect->rect().width, canvas.width);
    EXPECT_FLOAT_EQ(rect->rect().height, canvas.height);
}

TEST_F(WindowsTest, PopUpEffectGrowsTheBackground) {
    Show("setup_ui");
    engine::GameObject& background = child(window(0), "BackGround");
    // No frame has run yet, so this is the starting scale set while the window is being shown.
    EXPECT_FLOAT_EQ(background.transform().localScale().x, 0.5f);
    world.StepSeconds(0.1f);
    EXPECT_GT(background.transform().localScale().x, 0.5f);
    EXPECT_LT(background.transform().localScale().x, 1.0f);
    // Together with the 0.1 s above, about 0.25 s have passed, by which time the growth must have
    // ended at exactly full size.
    world.StepSeconds(0.15f);
    EXPECT_FLOAT_EQ(background.transform().localScale().x, 1.0f);
}

TEST_F(WindowsTest, WithoutThePopupEffectTheSavedActiveStateStays) {
    engine::GameObject& saved = settingsTemplate();
    saved.GetComponent<PopupBase>()->isPopUpEffect = false;
    // The template is saved inactive, which makes it visible whether opening a window changes the
    // active state.
    saved.SetActive(false);
    Show("setup_ui");
    ASSERT_EQ(windows().windows().size(), 1u);
    EXPECT_FALSE(window(0).activeSelf());

    // The template is still inactive here, so the second window can be active only because the
    // effect switched it on.
    saved.GetComponent<PopupBase>()->isPopUpEffect = true;
    Show("setup_ui");
    EXPECT_TRUE(window(1).activeSelf());
    EXPECT_FLOAT_EQ(child(window(1), "BackGround").transform().localScale().x, 0.5f);
}

TEST_F(WindowsTest, RemoveAllClosesEverything) {
    // Removing all windows from an empty list must be harmless.
    bus().Emit(CTEventType::REMOVE_ALL_WINDOW, {});
    EXPECT_TRUE(windows().windows().empty());
    Show("setup_ui");
    Show("setup_ui");
    engine::Ref<engine::GameObject> first(window(0));
    // The event carries an unrelated number to show that the argument does not affect the outcome.
    bus().Emit(CTEventType::REMOVE_ALL_WINDOW, {EventArg(42)});
    EXPECT_TRUE(windows().windows().empty());
    world.Step();
    EXPECT_FALSE(first);
}

TEST_F(WindowsTest, RemoveWithoutAWindowDropsOnlyWindowsAlreadyGone) {
    Show("setup_ui");
    Show("setup_ui");
    Show("setup_ui");
    engine::Ref<engine::GameObject> kept(window(1));
    // Destroying objects directly bypasses the UIManager, so its list keeps two dead entries
    // around the live one. The list is not shortened, which is why index 2 still names the third
    // window.
    world.scene().DestroyImmediate(window(0));
    world.scene().DestroyImmediate(window(2));
    // The argument is a name and not a window object. Though it matches the live window's name,
    // that window must stay and only the dead entries go.
    bus().Emit(CTEventType::REMOVE_WINDOW, {EventArg(std::string("setup_ui"))});
    ASSERT_EQ(windows().windows().size(), 1u);
    EXPECT_EQ(windows().windows().front(), kept);
    EXPECT_TRUE(kept);
}

TEST_F(WindowsTest, UnknownOrEscapingNamesOpenNothing) {
    // Covers a missing template, a path leading upwards, a path that would name a real template,
    // and an empty name.
    for (const char* name : {"no_such_window", "../Scenes/Game", "GUI/setup_ui", ""}) {
        Show(name);
        EXPECT_TRUE(windows().windows().empty()) << name;
    }
    EXPECT_GE(world.logs().Count(engine::LogLevel::Error, "no_such_window"), 1);
}

TEST_F(WindowsTest, ANameHoldingASeparatorIsRefusedBeforeAnyTemplateLoads) {
    for (const char* name : {"../Scenes/Game", "GUI/setup_ui", "sub\\setup_ui", "./setup_ui"}) {
        // Clearing in each round lets the count below be exactly one for this name, not a running
        // total.
        world.logs().Clear();
        Show(name);
        EXPECT_TRUE(windows().windows().empty()) << name;
        EXPECT_EQ(world.logs().Count(engine::LogLevel::Error, "holds a path separator"), 1) << name;
        // The absence of ResourceStore errors shows that the name was refused before any lookup
        // was tried.
        EXPECT_EQ(world.logs().Count(engine::LogLevel::Error, "ResourceStore"), 0)
            << name << ": nothing was looked up";
    }
    // A plain name still opens a window after the refusals, so they leave the manager usable.
    Show("setup_ui");
    EXPECT_EQ(windows().windows().size(), 1u);
}

// The settings panel.

class SettingsTest : public WindowsTest {
protected:
    // Runs one frame so the panel's components can start before their values are read, then
    // returns the newest window, which is the last in the list even when others are open.
    engine::GameObject& Open() {
        Show("setup_ui");
        world.Step();
        return window(windows().windows().size() - 1);
    }
    float SliderValue(engine::GameObject& panel, std::string_view name) {
        return child(panel, name).GetComponent<engine::Slider>()->value();
    }
    void Press(engine::GameObject& panel, std::string_view name) {
        EXPECT_TRUE(child(panel, name).GetComponent<engine::Button>()->Click()) << name;
    }
};

TEST_F(SettingsTest, FirstStartShowsBothSwitchesOn) {
    engine::GameObject& panel = Open();
    // The sliders run opposite to the flags: 0 means switched on and 1 means switched off.
    EXPECT_EQ(SliderValue(panel, "MusicSlider"), 0);
    EXPECT_EQ(SliderValue(panel, "VibrateSlider"), 0);
    EXPECT_TRUE(DataManager::openMusic);
    EXPECT_TRUE(DataManager::openVibrate);
}

// One row for each switch. The flag is a pointer to the DataManager static, so a test reads its
// current value after each press and not a copy taken at registration.
struct SwitchCase {
    const char* button;
    const char* slider;
    const char* key;
    bool* flag;
};

class SettingsSwitchTest : public SettingsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitchTest, PressFlipsStoresAndRefreshesTheFlag) {
    const SwitchCase c = GetParam();
    engine::GameObject& panel = Open();
    Press(panel, c.button);
    EXPECT_EQ(SliderValue(panel, c.slider), 1);
    // The default of -1 is never a stored switch value, so a missing key cannot pass for 0 or 1.
    EXPECT_EQ(world.app().preferences().GetFloat(c.key, -1), 1);
    EXPECT_FALSE(*c.flag);
    Press(panel, c.button);
    EXPECT_EQ(SliderValue(panel, c.slider), 0);
    EXPECT_EQ(world.app().preferences().GetFloat(c.key, -1), 0);
    EXPECT_TRUE(*c.flag);
}

TEST_P(SettingsSwitchTest, SwitchSurvivesARestartAndAReopen) {
    const SwitchCase c = GetParam();
    Press(Open(), c.button);
    // Closing and reopening checks that a new panel takes its slider from the saved state and not
    // from the old panel.
    bus().Emit(CTEventType::REMOVE_ALL_WINDOW, {});
    world.Step();
    EXPECT_EQ(SliderValue(Open(), c.slider), 1);

    const std::string dataDir = world.dataDir();
    world.app().preferences().Flush();  // as the quit before a restart does
    // The first world is still alive, and this one shares its folder without owning it. It is
    // destroyed first, at the end of the test, and the fixture's world then deletes the folder.
    RaceUiWorld restarted(dataDir);
    EXPECT_FALSE(*c.flag);  // DataManager reads the stored switch on creation
    // Instance() is asked again because the restarted world has created its own managers, and the
    // window must open there.
    EventManager::Instance()->Emit(CTEventType::SHOW_WINDOW, {EventArg(std::string("setup_ui"))});
    restarted.Step();
    engine::GameObject& panel = *UIManager::Instance()->windows().back();
    EXPECT_EQ(child(panel, c.slider).GetComponent<engine::Slider>()->value(), 1);
    // Switch it on again: the flag is process-wide and the tests that follow expect it on.
    EXPECT_TRUE(child(panel, c.button).GetComponent<engine::Button>()->Click());
    EXPECT_TRUE(*c.flag);
}

TEST_P(SettingsSwitchTest, PressAfterAHandMoveFlipsFromWhatTheSliderShows) {
    const SwitchCase c = GetParam();
    engine::GameObject& panel = Open();
    auto* slider = child(panel, c.slider).GetComponent<engine::Slider>();
    slider->setValue(1);
    EXPECT_EQ(world.app().preferences().GetFloat(c.key, 0), 0);  // a hand move stores nothing
    Press(panel, c.button);
    // The slider showed 1 while the store held 0. A press that flipped the stored value would end
    // at 1, so 0 proves that it starts from the slider.
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(world.app().preferences().GetFloat(c.key, -1), 0);
    EXPECT_TRUE(*c.flag);
}

// Two rows and three parameterised tests give six runs. The button name becomes the test's suffix,
// so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Switches, SettingsSwitchTest,
                         ::testing::Values(SwitchCase{"MusicButton", "MusicSlider", "OPEN_MUSIC",
                                                      &DataManager::openMusic},
                                           SwitchCase{"VibrateButton", "VibrateSlider",
                                                      "OPEN_VIBRATE", &DataManager::openVibrate}),
                         [](const auto& tested) { return std::string(tested.param.button); });

}  // namespace
}  // namespace racer
