// The settings window with damaged content. The autoplay never opens it, so these cases play
// the game in this process, on a copy of the content folder, and press what a player would:
// the display's settings button, both switches and the close button. The game must name what
// is missing, keep going, and keep the stored data.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BadContentDamage.h"
#include "SoakRacerRun.h"
#include "core/Game.h"
#include "platform/assets/Template.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "support/TransformExtensions.h"
#include "ui/GameRegistration.h"
#include "ui/UIManager.h"

namespace badcontent {
namespace {

namespace fs = std::filesystem;

struct SettingsDamage {
    std::string label;
    std::string file;    // relative to the content folder
    std::string object;  // empty: the file is removed; "*": it is cut short
    std::string named;   // what the log names
};

void PrintTo(const SettingsDamage& d, std::ostream* os) {
    *os << d.label;
}

std::vector<SettingsDamage> Cases() {
    std::vector<SettingsDamage> cases = {
        {"Removed_setup_ui", "GUI/setup_ui.json", "", "GUI/setup_ui"},
        {"CutShort_setup_ui", "GUI/setup_ui.json", "*", "GUI/setup_ui.json"},
    };
    for (const char* object : {"BackGround", "MusicButton", "VibrateButton", "MusicSlider",
                               "VibrateSlider", "CloseButton"}) {
        cases.push_back({std::string("NoChild_") + object, "GUI/setup_ui.json", object,
                         "\"" + std::string(object) + "\""});
    }
    // CloseButton is also a reference of the window's PopupBase: the dangling path is named.
    cases.back().named = "BackGround/CloseButton";
    for (const char* sprite : {"ui_panel", "ui_close", "ui_music", "ui_vibrate", "ui_knob",
                               "ui_bar_bg", "ui_bar_fill", "ui_btn_blue"}) {
        cases.push_back(
            {std::string("Removed_") + sprite, std::string("ui/") + sprite + ".png", "", sprite});
    }
    return cases;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Presses the named button below `root` if it is there; whether it took the press.
bool Press(engine::Transform& root, std::string_view name) {
    engine::Transform* t = racer::TransformExtensions::GetChildByName(root, name);
    auto* button = t != nullptr ? t->gameObject().GetComponent<engine::Button>() : nullptr;
    return button != nullptr && button->Click();
}

struct SettingsPlay {
    int windowsOpened = 0;
    int windowsLeft = 0;
};

/// Seeds the store in `data`, plays the game on `content` and opens, switches and closes the
/// settings as a player would.
SettingsPlay PlaySettings(const fs::path& content, const fs::path& data) {
    engine::Log::SetConsoleEnabled(false);
    {
        engine::PreferenceStore store(data.string());
        store.SetInt("GOLD", 250);
        store.SetInt("LEVELID", 2);
        store.SetFloat("OPEN_MUSIC", 0);
        store.SetFloat("OPEN_VIBRATE", 1);
    }
    SettingsPlay play;
    racer::RegisterAllComponents();
    engine::ApplicationOptions options;
    options.contentDir = content.string();
    options.dataDir = data.string();
    engine::Application app(options);
    racer::RegisterLoaders(app);
    EXPECT_TRUE(app.scene().LoadScene("Scenes/Game"));
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            app.Step(1.0f / 300.0f);
    };
    step(30);  // the launch enters the level; the display wires its buttons
    racer::Game* game = racer::Game::Instance();
    racer::UIManager* windows = racer::UIManager::Instance();
    if (game == nullptr || !game->main_ui || windows == nullptr) {
        ADD_FAILURE() << "no race display";
        return play;
    }
    EXPECT_TRUE(Press(game->main_ui->transform(), "setupBtn")) << "the settings button";
    step(120);
    const std::vector<engine::Ref<engine::GameObject>> opened = windows->windows();
    play.windowsOpened = static_cast<int>(opened.size());
    for (const engine::Ref<engine::GameObject>& window : opened) {
        if (!window)
            continue;
        Press(window->transform(), "MusicButton");
        step(10);
        Press(window->transform(), "VibrateButton");
        step(10);
        Press(window->transform(), "CloseButton");
        step(60);
    }
    play.windowsLeft = static_cast<int>(windows->windows().size());
    step(300);  // a second of the race after the window
    app.Quit();
    return play;
}

TEST(BadContentSettings, WithWholeContentTheSwitchesFlipAndTheWindowCloses) {
    soak::TempFolder work("bad-settings");
    const fs::path data = fs::path(work.path()) / "data";
    engine::LogCapture log;
    const SettingsPlay play = PlaySettings(RACER_CONTENT_DIR, data);
    EXPECT_EQ(play.windowsOpened, 1);
    EXPECT_EQ(play.windowsLeft, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
    engine::PreferenceStore store(data.string());
    EXPECT_EQ(store.GetFloat("OPEN_MUSIC", -1), 1);
    EXPECT_EQ(store.GetFloat("OPEN_VIBRATE", -1), 0);
}

class BadContentSettingsTest : public ::testing::TestWithParam<SettingsDamage> {};

TEST_P(BadContentSettingsTest, IsNamedInTheLogAndTheSwitchesKeepTheStoredData) {
    const SettingsDamage& d = GetParam();
    soak::TempFolder work("bad-settings");
    const fs::path content = fs::path(work.path()) / "content";
    const fs::path data = fs::path(work.path()) / "data";
    CopyContent(RACER_CONTENT_DIR, content);
    const fs::path file = content / d.file;
    ASSERT_TRUE(fs::is_regular_file(file));
    if (d.object.empty()) {
        fs::remove(file);
    } else if (d.object == "*") {
        const std::string text = ReadFile(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
    } else {
        std::string text = ReadFile(file);
        ASSERT_TRUE(RemoveObject(text, d.object));
        ASSERT_TRUE(engine::IsValidJson(text));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    engine::LogCapture log;
    PlaySettings(content, data);
    bool named = false;
    for (const engine::LogLine& line : log.lines()) {
        named = named || (line.level != engine::LogLevel::Info &&
                          line.text.find(d.named) != std::string::npos);
    }
    EXPECT_TRUE(named) << "nothing in the log names \"" << d.named << "\"";
    engine::LogCapture reopening;
    engine::PreferenceStore store(data.string());
    EXPECT_EQ(reopening.Count(engine::LogLevel::Error), 0) << "the store file is whole";
    EXPECT_EQ(store.GetInt("GOLD", -1), 250);
    EXPECT_EQ(store.GetInt("LEVELID", -1), 2);
    for (const char* key : {"OPEN_MUSIC", "OPEN_VIBRATE"}) {
        const float value = store.GetFloat(key, -1);
        EXPECT_TRUE(value == 0 || value == 1) << key << " = " << value;
    }
    if (::testing::Test::HasFailure()) {
        for (const engine::LogLine& line : log.lines())
            std::cerr << static_cast<int>(line.level) << " " << line.text << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, BadContentSettingsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SettingsDamage>& param) {
                             return param.param.label;
                         });

}  // namespace
}  // namespace badcontent
