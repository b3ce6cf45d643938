// The SDK bridge: events queued before the analytics SDK is ready go out first and in order, the
// iOS path through the tracking answer, the privacy switches, a second bridge, a failed social
// start, and time standing still while the game is hidden. Checked on the local event sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/AnalyticsSettings.h"
#include "platform/services/SocialSdk.h"
#include "support/DelayExtensions.h"
#include "support/SdkHelper.h"

namespace racer::test {
namespace {

/// Owns the delayed call of a test.
class Holder final : public engine::ComponentOf<Holder> {
public:
    static constexpr std::string_view kTypeName = "Holder";
};

// The file is read afresh on every call, so the result holds what has been written up to that
// moment. If it cannot be opened, the result is empty.
std::vector<std::string> SinkLines() {
    std::ifstream in(engine::AnalyticsSdk::SinkPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Index of the first line holding every fragment, or -1.
int IndexOf(const std::vector<std::string>& lines,
            std::initializer_list<std::string_view> fragments) {
    // Fragments are plain substrings and may stand anywhere in the line, in any order. Since a
    // missing line gives -1, which is smaller than every real index, a test that compares
    // positions must first check that the earliest one is not negative.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool all = true;
        for (std::string_view f : fragments)
            all = all && lines[i].find(f) != std::string::npos;
        if (all)
            return static_cast<int>(i);
    }
    return -1;
}

int CountOf(const std::vector<std::string>& lines, std::string_view fragment) {
    int count = 0;
    // This counts lines, not occurrences: a line holding the fragment twice still adds one.
    for (const auto& line : lines)
        count += line.find(fragment) != std::string::npos;
    return count;
}

class SdkHelperTest : public ::testing::Test {
protected:
    // The platform comes in through the constructor because the world is a member and is built
    // before SetUp could run; a derived fixture selects another platform this way.
    explicit SdkHelperTest(std::string platform = "Android")
        : world(CoreWorldOptions().on(std::move(platform))) {}

    /// A bridge object whose settings template answers the tracking request with `answer`.
    SdkHelper& AddBridge(int answer = 0) {
        engine::GameObject& settings = world.scene().CreateGameObject("settings");
        // The iOS tests below show the meaning of two answers: 3 is reported as "Authorized" and 2
        // as "Denied".
        settings.AddComponent<engine::AnalyticsSettings>().simulatedTrackingAnswer = answer;
        engine::GameObject& object = world.scene().CreateGameObject("SdkHelper");
        auto& helper = object.AddComponent<SdkHelper>();
        // The template must be assigned before the next Step, in which the bridge starts; without
        // one it logs that it has no settings template.
        helper.analyticsTemplate = settings;
        return helper;
    }
    std::size_t SettingsObjects() {
        return world.scene().FindObjectsOfType<engine::AnalyticsSettings>().size();
    }

    CoreWorld world;
};

TEST_F(SdkHelperTest, EventsRaisedBeforeTheBridgeStartsGoOutFirstInOrder) {
    // These calls are static and work with no bridge in the scene, so the events have to wait in a
    // queue that belongs to no object.
    SdkHelper::OnGameStarted("1");
    SdkHelper::OnGameFinished(false, 0, "1");
    EXPECT_EQ(SdkHelper::QueuedEventCount(), 2u);
    EXPECT_FALSE(SdkHelper::IsAnalyticsInitialized());
    AddBridge();
    world.Step();
    EXPECT_TRUE(SdkHelper::IsAnalyticsInitialized());
    EXPECT_EQ(SdkHelper::QueuedEventCount(), 0u);
    // Raised after initialisation, so this event goes straight out and must land behind the two
    // that were queued.
    SdkHelper::OnGameFinished(true, 100, "2");

    const std::vector<std::string> lines = SinkLines();
    const int init = IndexOf(lines, {R"("sdk":"analytics")", R"("event":"initialize")"});
    const int start = IndexOf(lines, {R"("status":"Start","progression":"1","score":null)"});
    const int fail = IndexOf(lines, {R"("status":"Fail","progression":"1","score":0)"});
    const int complete = IndexOf(lines, {R"("status":"Complete","progression":"2","score":100)"});
    // Only the first index needs this check. Each comparison below demands a larger index than the
    // one before, so a missing later line, at -1, fails by itself.
    ASSERT_GE(init, 0);
    EXPECT_LT(init, start);
    EXPECT_LT(start, fail);
    EXPECT_LT(fail, complete);
    // Two queued events and one direct event make three; a larger number would mean that emptying
    // the queue had sent something twice.
    EXPECT_EQ(CountOf(lines, R"("event":"progression")"), 3);
}

TEST_F(SdkHelperTest, OffIosTheSocialSdkStartsAtOnceWithPrivacySwitchesOff) {
    SdkHelper& helper = AddBridge(3);  // an "authorised" answer is never asked for here
    world.Step();
    EXPECT_FALSE(helper.isTrackingAuthorized());
    const std::vector<std::string> lines = SinkLines();
    EXPECT_EQ(IndexOf(lines, {"tracking_request"}), -1);
    EXPECT_GE(IndexOf(lines, {R"("sdk":"social","event":"init")"}), 0);
    EXPECT_GE(IndexOf(lines, {R"("event":"activate")"}), 0);
    // Each switch must appear with its own name and the value false in the same line, so one line
    // cannot stand in for another switch.
    for (const char* setting :
         {"advertiserTracking", "autoLogAppEvents", "advertiserIDCollection"}) {
        EXPECT_GE(
            IndexOf(lines, {std::string(R"("setting":")") + setting + "\"", R"("enabled":false)"}),
            0)
            << setting;
    }
    EXPECT_TRUE(engine::SocialSdk::IsInitialized());
}

TEST_F(SdkHelperTest, SecondBridgeAfterInitialisationRemovesItselfWithoutNewSettings) {
    AddBridge();
    world.Step();
    // Counted after the first bridge has started, so whatever it added to the scene is already
    // included and any growth comes from the second bridge.
    const std::size_t settings = SettingsObjects();
    engine::GameObject& second = world.scene().CreateGameObject("SdkHelper 2");
    second.AddComponent<SdkHelper>();
    engine::Ref<engine::GameObject> secondRef(second);
    world.Step(2);
    // The reference turns false once the object is gone, which shows that the second bridge
    // removed its whole object and not just its component.
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(SettingsObjects(), settings);
    EXPECT_EQ(CountOf(SinkLines(), R"("event":"initialize")"), 1);
}

TEST_F(SdkHelperTest, HidingTheGameStopsGameTimeAndEveryDelay) {
    AddBridge();
    world.Step();
    auto& owner = world.scene().CreateGameObject("owner").AddComponent<Holder>();
    int calls = 0;
    DelayExtensions::Delay(owner, 0.5f, [&calls] { ++calls; });
    // Losing focus sets the time scale to 0 at once, before any frame is stepped, as the next
    // check shows.
    world.app().SetFocus(false);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // 120 frames are 2 s at normal scale, four times the delay. After focus returns, 0.6 s is
    // enough for the call, which therefore waited and was not dropped.
    world.Step(120);
    EXPECT_EQ(calls, 0);
    world.app().SetFocus(true);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    world.StepSeconds(0.6f);
    EXPECT_EQ(calls, 1);
}

TEST(SdkHelperSocialFailure, UnwritableSinkFailsTheSocialStartWithTheFixedLine) {
    // Declared before the world so that the folder outlives it: locals are destroyed in reverse
    // order. The blocking folder must also exist before the world and its SDKs could open the
    // sink.
    TempDir data;
    std::filesystem::create_directories(data.path() +
                                        "/analytics.jsonl");  // a folder: not writable as a file
    CoreWorld world(CoreWorldOptions().data(data.path()).on("Android"));
    // No settings template is assigned here, which is what produces the last of the expected log
    // lines.
    world.scene().CreateGameObject("SdkHelper").AddComponent<SdkHelper>();
    world.Step();
    EXPECT_TRUE(world.logs().Contains("Failed to Initialize the Facebook SDK"));
    EXPECT_FALSE(engine::SocialSdk::IsInitialized());
    EXPECT_TRUE(world.logs().Contains("cannot write the event sink"));
    EXPECT_TRUE(world.logs().Contains("has no analytics settings template"));
}

class IosSdkHelperTest : public SdkHelperTest {
protected:
    IosSdkHelperTest() : SdkHelperTest("IPhonePlayer") {}
};

TEST_F(IosSdkHelperTest, TheTrackingAnswerDecidesThePrivacySwitches) {
    // Queued before the bridge exists, so the test can follow the whole order: tracking request,
    // analytics initialisation, then the waiting event.
    SdkHelper::OnGameStarted("3");
    SdkHelper& helper = AddBridge(3);
    world.Step();
    EXPECT_TRUE(helper.isTrackingAuthorized());
    const std::vector<std::string> lines = SinkLines();
    const int request =
        IndexOf(lines, {R"("event":"tracking_request","frame")", R"("answer":"Authorized")"});
    // Guards the comparison below, which a missing request at -1 would pass.
    ASSERT_GE(request, 0);
    EXPECT_LT(request, IndexOf(lines, {R"("event":"initialize")"}));
    EXPECT_LT(IndexOf(lines, {R"("event":"initialize")"}),
              IndexOf(lines, {R"("status":"Start","progression":"3")"}));
    // All three privacy switches follow the answer, so an authorised answer gives exactly three
    // enabled lines.
    EXPECT_EQ(CountOf(lines, R"("enabled":true)"), 3);
}

TEST_F(IosSdkHelperTest, ADeniedAnswerStillStartsBothSdksWithTrackingOff) {
    // A refusal must not stop the start: analytics still initialises, and the three switches are
    // written as disabled.
    SdkHelper& helper = AddBridge(2);
    world.Step();
    EXPECT_FALSE(helper.isTrackingAuthorized());
    const std::vector<std::string> lines = SinkLines();
    EXPECT_GE(IndexOf(lines, {R"("answer":"Denied")"}), 0);
    EXPECT_TRUE(SdkHelper::IsAnalyticsInitialized());
    EXPECT_EQ(CountOf(lines, R"("enabled":false)"), 3);
}

}  // namespace
}  // namespace racer::test
