// Damaged content, one piece at a time, on a copy of the content folder the game is pointed at
// with --content: every template, child object and sprite the game names is removed, and every
// content file is cut short. The game must log a message that names what is missing, keep
// running (the race may not be playable; nothing crashes, a broken display stops the autoplay
// with an error instead of hanging) and lose none of the stored data.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BadContentDamage.h"
#include "SoakRacerRun.h"
#include "platform/assets/Template.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace badcontent {
namespace {

namespace fs = std::filesystem;

enum class Action { RemoveFile, RemoveObject, CutShort };
/// What the log must show: the damage named; the damage named if the game came across it at
/// all (files it loads only for some turns of a race); nothing (files the race never reads).
enum class Expect { Named, NamedIfNoticed, Untouched };

struct Damage {
    Action action;
    std::string file;    // relative to the content folder
    std::string object;  // RemoveObject: the object's path inside the file
    std::string named;   // what the log names
    Expect expect = Expect::Named;
    int level = 1;  // LEVELID stored before the run: the first map played
    // The autoplay's role policy: the right roles win, so the finish and the reward are
    // reached; the wrong ones lose, for what only a lost race shows.
    std::string policy = "right";
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.file << (d.object.empty() ? "" : ": " + d.object);
}

/// The test's name: letters and digits of what is damaged.
std::string NameOf(const Damage& d) {
    std::string name = d.action == Action::RemoveFile     ? "Removed_"
                       : d.action == Action::RemoveObject ? "NoChild_"
                                                          : "CutShort_";
    for (char c : d.action == Action::RemoveObject ? d.file + "_" + d.object : d.file)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::vector<Damage> RemovedTemplatesAndSprites() {
    std::vector<Damage> cases = {
        {Action::RemoveFile, "Maps/level1.json", "", "Maps/level1", Expect::Named, 1},
        {Action::RemoveFile, "Maps/level2.json", "", "Maps/level2", Expect::Named, 2},
        {Action::RemoveFile, "Maps/level3.json", "", "Maps/level3", Expect::Named, 3},
        {Action::RemoveFile, "Characters/Player.json", "", "Characters/Player"},
        {Action::RemoveFile, "Characters/AiRacer.json", "", "Characters/player"},
        {Action::RemoveFile, "GUI/main_ui.json", "", "GUI/main_ui"},
        {Action::RemoveFile, "Effects/MagicBuffBlue_1.json", "", "Effects/MagicBuffBlue 1"},
        {Action::RemoveFile, "Effects/Effect_ConfettisFountain_up.json", "",
         "Effects/Effect_ConfettisFountain_up"},
        {Action::RemoveFile, "Effects/CloudExplosionGreen.json", "", "Effects/CloudExplosionGreen"},
        {Action::RemoveFile, "Effects/fireman_smoke.json", "", "Effects/fireman_smoke"},
        {Action::RemoveFile, "Scenes/Game.json", "", "Scenes/Game"},
        {Action::RemoveFile, "Settings/GameAnalytics.json", "", "Settings/GameAnalytics"},
        {Action::RemoveFile, "Animations/Racer/Racer.json", "", "Animations/Racer/Racer"},
        {Action::RemoveFile, "Animations/Patient/Patient.json", "", "Animations/Patient/Patient"},
        {Action::RemoveFile, "Animations/Robber/Robber.json", "", "Animations/Robber/Robber"},
        {Action::RemoveFile, "StreamingAssets/LinuxPlayer", "", "LinuxPlayer"},
        {Action::RemoveFile, "ProjectSettings.json", "", "ProjectSettings.json"},
        {Action::RemoveFile, "ResourceIndex.json", "", "Characters/player"},
        // Shown only when a race is lost.
        {Action::RemoveFile, "ui/ui_fail.png", "", "ui_fail", Expect::Named, 1, "wrong"},
    };
    // The race display's sprites: the ones its template names and the ones it loads by name.
    for (const char* sprite :
         {"ui_Purple",     "ui_bar_bg",   "ui_bar_fill", "ui_btn_blue", "ui_btn_green",
          "ui_btn_orange", "ui_coin",     "ui_complete", "ui_finger",   "ui_go",
          "ui_one",        "ui_two",      "ui_three",    "ui_role_0_0", "ui_role_0_1",
          "ui_role_1_0",   "ui_role_1_1", "ui_role_2_0", "ui_role_2_1", "ui_setup",
          "ui_start"}) {
        cases.push_back({Action::RemoveFile, std::string("ui/") + sprite + ".png", "", sprite});
    }
    return cases;
}

/// The last part of an object path in quotes: the name the game looks for, as it logs it.
std::string LastPart(const std::string& path) {
    return "\"" + path.substr(path.rfind('/') + 1) + "\"";
}

std::vector<Damage> RemovedChildren() {
    std::vector<Damage> cases;
    for (const char* object : {"Main Camera", "CM vcam1", "Canvas"})
        cases.push_back({Action::RemoveObject, "Scenes/Game.json", object, LastPart(object)});
    // Without the launch object nothing enters a level: the autoplay stops and says so.
    cases.push_back({Action::RemoveObject, "Scenes/Game.json", "GameLaunch", "no race display"});
    for (const char* object :
         {"BornPos", "BornPos/P_0", "BornPos/P_1", "BornPos/P_2", "road0", "road1", "road2",
          "road1/finish", "road0/patients", "road0/robbers", "road0/routes/patient_0/startPos",
          "road0/routes/robber_0/endPos", "road0/colourStripe"}) {
        cases.push_back({Action::RemoveObject, "Maps/level1.json", object, LastPart(object)});
    }
    for (const char* file : {"Characters/Player.json", "Characters/AiRacer.json"}) {
        for (const char* object : {"FIREX", "FIREX1"})
            cases.push_back({Action::RemoveObject, file, object, LastPart(object)});
    }
    for (const char* object : {"Guide",
                               "Guide/FingerImage",
                               "CountDown",
                               "CountDown/CountImage",
                               "Settle",
                               "Settle/ThreeButton",
                               "Settle/OneButton",
                               "Settle/Flag",
                               "Settle/AgainButton",
                               "user",
                               "user/GoldText",
                               "user/GoldImage",
                               "setup",
                               "setupBtn",
                               "LevelText",
                               "LvlProgress",
                               "LvlProgress/Fill",
                               "LvlProgress/minLvlText",
                               "LvlProgress/maxLvlText",
                               "bgPanel",
                               "roles",
                               "roles/role_0",
                               "StartButton"}) {
        cases.push_back({Action::RemoveObject, "GUI/main_ui.json", object, LastPart(object)});
    }
    // The display counts its role buttons: without the last one it finds two of three.
    cases.push_back({Action::RemoveObject, "GUI/main_ui.json", "roles/role_2",
                     "\"roles\" holds 2 role buttons, 3 needed"});
    return cases;
}

/// Files the race never reads: the fire demo's, templates kept for tools, other platforms'
/// bundles (this build reads "LinuxPlayer").
bool RaceNeverReads(const std::string& file) {
    return file.rfind("Fire/", 0) == 0 || file == "Scenes/FireDemo.json" ||
           file == "Characters/Patient.json" || file == "Characters/Robber.json" ||
           (file.rfind("StreamingAssets/", 0) == 0 && file != "StreamingAssets/LinuxPlayer") ||
           file == "GUI/setup_ui.json";  // only when the settings open (BadContentSettingsTest)
}

std::vector<Damage> CutShortFiles() {
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(RACER_CONTENT_DIR)) {
        if (e.is_regular_file())
            files.push_back(fs::relative(e.path(), RACER_CONTENT_DIR).string());
    }
    std::sort(files.begin(), files.end());
    std::vector<Damage> cases;
    for (const std::string& file : files) {
        Damage d{Action::CutShort, file, "", file};
        if (file.rfind("StreamingAssets/", 0) == 0)
            d.named = file.substr(file.find('/') + 1);  // bundles are named, not their path
        if (RaceNeverReads(file))
            d.expect = Expect::Untouched;
        else if (file.rfind("Animations/", 0) == 0 || file.rfind("ui/", 0) == 0)
            d.expect = Expect::NamedIfNoticed;  // clips and sprites load when first shown
        if (file == "Maps/level2.json" || file == "Maps/level3.json")
            d.level = file[10] - '0';
        cases.push_back(d);
    }
    return cases;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Apply(const Damage& d, const fs::path& content) {
    const fs::path file = content / d.file;
    ASSERT_TRUE(fs::is_regular_file(file)) << d.file;
    switch (d.action) {
        case Action::RemoveFile:
            fs::remove(file);
            break;
        case Action::RemoveObject: {
            std::string text = ReadFile(file);
            ASSERT_TRUE(RemoveObject(text, d.object)) << d.object << " in " << d.file;
            ASSERT_TRUE(engine::IsValidJson(text)) << "still valid JSON without " << d.object;
            std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
            break;
        }
        case Action::CutShort: {
            const std::string text = ReadFile(file);
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << text.substr(0, text.size() / 2);
            break;
        }
    }
}

/// Warning and error lines of the game's log.
std::vector<std::string> Complaints(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Warning: ", 0) == 0 || line.rfind("Error: ", 0) == 0 ||
            line.rfind("racer: ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

// The stored data the player has before the damaged run; none of it may be lost.
constexpr int kGold = 250;
constexpr float kMusicOff = 1;
constexpr float kVibrateOff = 1;

class BadContentTest : public ::testing::TestWithParam<Damage> {};

TEST_P(BadContentTest, IsNamedInTheLogAndTheGameKeepsItsData) {
    const Damage& d = GetParam();
    soak::TempFolder work("bad-content");
    const fs::path content = fs::path(work.path()) / "content";
    const fs::path data = fs::path(work.path()) / "data";
    CopyContent(RACER_CONTENT_DIR, content);
    ASSERT_NO_FATAL_FAILURE(Apply(d, content));
    engine::Log::SetConsoleEnabled(false);
    {
        engine::PreferenceStore store(data.string());
        store.SetInt("GOLD", kGold);
        store.SetInt("LEVELID", d.level);
        store.SetInt("LASTLEVELID", 2);
        store.SetFloat("OPEN_MUSIC", kMusicOff);
        store.SetFloat("OPEN_VIBRATE", kVibrateOff);
    }

    const soak::RacerRun run = soak::RunRacer(
        {"--headless", "--autoplay", "--races", std::to_string(BAD_CONTENT_RACES), "--policy",
         d.policy, "--seed", "3", "--content", content.string(), "--data-dir", data.string()},
        600);
    ASSERT_FALSE(run.timedOut) << "hangs\n" << run.log;
    EXPECT_EQ(run.signal, 0) << "crashed\n" << run.log;
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2)
        << "exit " << run.exitCode << "\n"
        << run.log;
    EXPECT_EQ(run.log.find("Sanitizer"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("runtime error:"), std::string::npos) << run.log;

    const std::vector<std::string> complaints = Complaints(run.log);
    bool named = false;
    for (const std::string& line : complaints)
        named = named || line.find(d.named) != std::string::npos;
    switch (d.expect) {
        case Expect::Named:
            EXPECT_TRUE(named) << "nothing in the log names \"" << d.named << "\"\n" << run.log;
            break;
        case Expect::NamedIfNoticed:
            EXPECT_TRUE(named || complaints.empty())
                << "the log complains without naming \"" << d.named << "\"\n"
                << run.log;
            break;
        case Expect::Untouched:
            EXPECT_TRUE(complaints.empty()) << "the race read " << d.file << "\n" << run.log;
            break;
    }

    // Stored data: the gold only grows by the rewards paid, nothing else moves back.
    long long paid = 0;
    for (const auto& race : soak::FieldLines(run.out, "race="))
        paid += soak::IntField(race, "reward");
    engine::LogCapture reopening;
    engine::PreferenceStore store(data.string());
    EXPECT_EQ(reopening.Count(engine::LogLevel::Error), 0) << "the store file is whole";
    EXPECT_EQ(store.GetInt("GOLD", -1), kGold + paid);
    EXPECT_GE(store.GetInt("LEVELID", -1), d.level);
    EXPECT_TRUE(store.HasKey("LASTLEVELID"));
    EXPECT_EQ(store.GetFloat("OPEN_MUSIC", -1), kMusicOff);
    EXPECT_EQ(store.GetFloat("OPEN_VIBRATE", -1), kVibrateOff);
}

std::string CaseName(const ::testing::TestParamInfo<Damage>& info) {
    return NameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(Templates, BadContentTest,
                         ::testing::ValuesIn(RemovedTemplatesAndSprites()), CaseName);
INSTANTIATE_TEST_SUITE_P(Children, BadContentTest, ::testing::ValuesIn(RemovedChildren()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Files, BadContentTest, ::testing::ValuesIn(CutShortFiles()), CaseName);

}  // namespace
}  // namespace badcontent
