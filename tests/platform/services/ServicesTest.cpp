// The analytics and social facades on the local event sink, their settings object, and the
// recording Android bridge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/ComponentRegistry.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/AnalyticsSettings.h"
#include "platform/services/AndroidBridge.h"
#include "platform/services/ServicesComponents.h"
#include "platform/services/SocialSdk.h"

namespace engine {
namespace {

// Each test gets its own data folder and Application. The SDK facades are static, so tests call
// them directly and judge them by the lines in the event file and by the captured log.
class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "racer-services-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so it needs a modifiable
        // string.
        dataDir = mkdtemp(pattern.data());
        Log::SetConsoleEnabled(false);
        RegisterEngineComponents();
        RegisterServicesComponents();
        ApplicationOptions options;
        options.contentDir = RACER_CONTENT_DIR;
        options.dataDir = dataDir;
        app = std::make_unique<Application>(options);
    }
    ~ServicesTest() override {
        // The application holds the event sink open, so it has to go before its folder is removed.
        app.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::vector<std::string> Lines() const {
        // The file is opened afresh on every call, so the result shows what has reached it by that
        // moment. A missing file gives an empty list.
        std::ifstream in(dataDir + "/analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string dataDir;
    // As a member it is already capturing when the constructor body creates the application.
    LogCapture logs;
    std::unique_ptr<Application> app;
};

TEST_F(ServicesTest, ProgressionBeforeInitialisationIsDroppedWithAWarning) {
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "1");
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(logs.Count(LogLevel::Warning, "not initialised; progression event \"1\" dropped"), 1);
    AnalyticsSdk::Initialize();
    // The second call must add no line: the two lines expected below are one initialize and the
    // event for "4". The event dropped earlier is not written later either.
    AnalyticsSdk::Initialize();  // once is enough
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Complete, "4", 300);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 only matches at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind(R"({"sdk":"analytics","event":"initialize")", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find(R"("status":"Complete","progression":"4","score":300,"build":"1.0")"),
              std::string::npos)
        << lines[1];
    for (const auto& line : lines)
        EXPECT_EQ(line.back(), '}');
}

TEST_F(ServicesTest, SettingsObjectSetsTheBuildAndTheTrackingAnswer) {
    GameObject& settingsObject = app->scene().CreateGameObject("settings");
    // The object stays inactive while the fields are filled in, because the settings take effect
    // when it is activated.
    settingsObject.SetActive(false);
    auto& settings = settingsObject.AddComponent<AnalyticsSettings>();
    settings.build = "2.3";
    settings.simulatedTrackingAnswer = 7;
    settingsObject.SetActive(true);
    // 7 is above the range, so 3 is used, and 3 is the answer that calls OnTrackingAuthorized
    // below.
    EXPECT_TRUE(logs.Contains("simulatedTrackingAnswer 7 is not 0..3; using 3"));
    struct Listener final : ITrackingAuthorizationListener {
        std::string heard;
        void OnTrackingNotDetermined() override { heard = "not determined"; }
        void OnTrackingRestricted() override { heard = "restricted"; }
        void OnTrackingDenied() override { heard = "denied"; }
        void OnTrackingAuthorized() override { heard = "authorized"; }
    } listener;
    AnalyticsSdk::RequestTrackingAuthorization(listener);
    EXPECT_EQ(listener.heard, "authorized");
    AnalyticsSdk::Initialize();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Fail, "2");
    // An event sent without a score is written with null, so it can be told apart from a score of
    // 0.
    EXPECT_NE(Lines().back().find(R"("score":null,"build":"2.3")"), std::string::npos)
        << Lines().back();
}

TEST_F(ServicesTest, SocialStartTellsOfHidingUntilTheApplicationEnds) {
    std::vector<bool> shown;
    int completions = 0;
    SocialSdk::Init([&] { ++completions; }, [&](bool isShown) { shown.push_back(isShown); });
    // The completion handler has already run when Init returns.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    app->SetFocus(false);
    app->SetFocus(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    // A second start replaces the handler instead of adding one.
    std::vector<bool> later;
    SocialSdk::Init({}, [&](bool isShown) { later.push_back(isShown); });
    app->SetFocus(false);
    // The first handler still has its two entries, so the focus loss went to the new handler
    // alone.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(later, (std::vector<bool>{false}));
    SocialSdk::ActivateApp();
    SocialSdk::SetAdvertiserTrackingEnabled(true);
    EXPECT_NE(Lines().back().find(
                  R"("event":"privacy","frame":0,"setting":"advertiserTracking","enabled":true)"),
              std::string::npos)
        << Lines().back();
}

TEST_F(ServicesTest, EachApplicationStartsUninitialised) {
    AnalyticsSdk::Initialize();
    SocialSdk::Init({}, {});
    // Without this reset, the assignment below would construct the new application while the old
    // one was still alive on the same folder.
    app.reset();
    ApplicationOptions options;
    options.contentDir = RACER_CONTENT_DIR;
    options.dataDir = dataDir;
    app = std::make_unique<Application>(options);
    EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    EXPECT_FALSE(SocialSdk::IsInitialized());
    SocialSdk::ActivateApp();
    EXPECT_TRUE(logs.Contains("ActivateApp before initialisation is ignored"));
}

TEST_F(ServicesTest, EveryEventReachesTheSinkWholeAndInOrderAtOnce) {
    AnalyticsSdk::Initialize();
    for (int level = 1; level <= 300; ++level) {
        AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Complete, std::to_string(level));
        // The initialize line comes first, so after event n the file holds n + 1 lines: 2 after
        // the first and 301 after the last.
        ASSERT_EQ(Lines().size(), static_cast<std::size_t>(level + 1)) << "in the file at once";
    }
    SocialSdk::Init({}, {});
    app.reset();  // the sink closes with the application
    const std::vector<std::string> lines = Lines();
    // One initialize, 300 progression events and one social init make 302. Index 0 is the
    // initialize line, so lines[level] is the event for that level.
    ASSERT_EQ(lines.size(), 302u);
    for (int level = 1; level <= 300; ++level) {
        EXPECT_NE(lines[level].find("\"progression\":\"" + std::to_string(level) + "\""),
                  std::string::npos)
            << lines[level];
        EXPECT_EQ(lines[level].back(), '}');
    }
    EXPECT_EQ(lines.back().rfind(R"({"sdk":"social","event":"init")", 0), 0u) << lines.back();
}

TEST_F(ServicesTest, ASinkThatCannotBeWrittenIsLoggedOnceAndUsedAgainOnceItCanBe) {
    const std::string sink = dataDir + "/analytics.jsonl";
    // A folder where the file should be makes every attempt to open it for writing fail. The child
    // folder means that it takes remove_all to clear the way.
    std::filesystem::create_directories(sink + "/in-the-way");
    AnalyticsSdk::Initialize();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "1");
    SocialSdk::Init({}, {});
    EXPECT_FALSE(SocialSdk::IsInitialized()) << "an unwritable sink fails the social start";
    // Three writes have failed by now, initialize, progression and social init, but the error is
    // logged once.
    EXPECT_EQ(logs.Count(LogLevel::Error, "AnalyticsSdk: cannot write the event sink \"" + sink +
                                              "\": Is a directory"),
              1);
    std::filesystem::remove_all(sink);
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Complete, "1", 50);
    SocialSdk::Init({}, {});
    EXPECT_TRUE(SocialSdk::IsInitialized());
    const std::vector<std::string> lines = Lines();
    // Events lost while the sink was blocked are not replayed, so the file starts with the
    // Complete event. It is accepted without another Initialize, so analytics stayed initialised
    // throughout.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("status":"Complete","progression":"1","score":50)"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(logs.Count(LogLevel::Error), 1);
}

TEST(RecordingAndroidBridge, RecordsAndLogsEveryCall) {
    RecordingAndroidBridge bridge;
    LogCapture logs;
    auto tool = bridge.NewObject("com.example.Tool");
    auto activity = bridge.CurrentActivity();
    bridge.CallVoid(*tool, "run", *activity, -42);
    // Creating the object and fetching the activity are not recorded as calls; only CallVoid is.
    // The log shows the activity argument by name and the number as it was passed.
    ASSERT_EQ(bridge.calls().size(), 1u);
    EXPECT_EQ(bridge.calls()[0].className, "com.example.Tool");
    EXPECT_EQ(bridge.calls()[0].value, -42);
    EXPECT_TRUE(logs.Contains("AndroidBridge: com.example.Tool.run(activity, -42)"));
}

}  // namespace
}  // namespace engine
