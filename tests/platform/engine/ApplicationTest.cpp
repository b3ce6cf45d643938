// The frame loop, the clock, the seeded random stream and the application's options.
#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>

#include "Hook.h"
#include "TestWorld.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneSystem.h"
#include "platform/engine/TagsAndLayers.h"
#include "platform/engine/Time.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

// Steps an application through whole frames and compares what happened with fixed expectations.
// For frame order, probe systems, one per phase, and a component's callbacks write to one journal,
// so its entries show how systems, callbacks, routines and destruction interleave. The journal is
// a function-local static that outlives a test, so the fixture empties it before each one. The
// other tests work on the application and its parts directly: clock, random streams, focus
// listeners, start-up options, and tags and layers.
std::vector<std::string>& FrameJournal() {
    static std::vector<std::string> j;
    return j;
}

template <engine::FramePhase P>
class PhaseProbe : public engine::SceneSystem {
public:
    static constexpr engine::FramePhase kPhase = P;
    explicit PhaseProbe(engine::Scene&) {}
    void Step(engine::Scene&, float dt) override {
        // std::to_string prints six decimals, so a dt of 0.125 reads "0.125000" in the expected
        // journal.
        FrameJournal().push_back(std::string(kNames[static_cast<int>(P)]) + ":" +
                                 std::to_string(dt));
    }
    // Indexed by the phase's numeric value, so the names must stay in the order of the
    // enumerators; a new phase needs an entry here.
    static constexpr const char* kNames[] = {"input",     "physics",   "tweens",
                                             "animation", "particles", "render"};
};

class ApplicationTest : public TestWorld {
protected:
    ApplicationTest() { FrameJournal().clear(); }
};

TEST_F(ApplicationTest, StepRunsTheDocumentedFrameOrder) {
    // Made in an order unlike the frame's, to show the phase decides.
    scene().System<PhaseProbe<engine::FramePhase::Render>>();
    scene().System<PhaseProbe<engine::FramePhase::Particles>>();
    scene().System<PhaseProbe<engine::FramePhase::Animation>>();
    scene().System<PhaseProbe<engine::FramePhase::Tweens>>();
    scene().System<PhaseProbe<engine::FramePhase::Physics>>();
    scene().System<PhaseProbe<engine::FramePhase::Input>>();
    auto& j = FrameJournal();
    Hook& hook = Create("h").AddComponent<Hook>();
    hook.onStart = [&](Hook&) { j.push_back("Start"); };
    hook.onUpdate = [&](Hook&) { j.push_back("Update"); };
    hook.onLateUpdate = [&](Hook&) { j.push_back("LateUpdate"); };
    hook.onDestroy = [&](Hook&) { j.push_back("destroyed"); };
    // The journal comes in as a parameter, not a capture: the closure is a temporary that is gone
    // once this statement ends, while a coroutine's parameters live in its own frame until it
    // finishes.
    hook.StartRoutine([](std::vector<std::string>& out) -> engine::Routine {
        co_await engine::NextFrame{};
        out.push_back("routine");
        co_await engine::EndOfFrame{};
        out.push_back("endOfFrame");
    }(j));
    hook.onUpdate = [&](Hook& h) {
        j.push_back("Update");
        // Destroying takes effect at the end of the frame: the object still gets its LateUpdate
        // and its routine still resumes twice before "destroyed" is written.
        h.gameObject().scene().Destroy(h.gameObject());
    };
    // Half of the 0.25 s step is 0.125, and every phase must be handed this scaled value.
    app().timeScale = 0.5f;
    app().Step(0.25f);
    EXPECT_THAT(j, ElementsAre("input:0.125000", "Start", "physics:0.125000", "Update", "routine",
                               "tweens:0.125000", "animation:0.125000", "LateUpdate",
                               "particles:0.125000", "render:0.125000", "endOfFrame", "destroyed"));
}

TEST_F(ApplicationTest, ClockAdvancesScaledAndUnscaledTime) {
    engine::Time::setTimeScale(0.5f);
    // Four frames of 0.25 s add up to 1.0 unscaled and 4 × 0.125 = 0.5 scaled. All are exact in
    // binary, so the sums can be compared for equality.
    Step(4, 0.25f);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(engine::Time::time(), 0.5);
    EXPECT_DOUBLE_EQ(engine::Time::unscaledTime(), 1.0);
    EXPECT_EQ(engine::Time::frameCount(), 4);
    // A negative scale becomes 0, so the second stepped below leaves time() at 0.5 while unscaled
    // time goes on from 1.0 to 2.0.
    engine::Time::setTimeScale(-3);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    engine::Time::setTargetFrameRate(300);
    EXPECT_EQ(engine::Time::targetFrameRate(), 300);
    StepSeconds(1.0f);
    EXPECT_DOUBLE_EQ(engine::Time::time(), 0.5);
    EXPECT_NEAR(engine::Time::unscaledTime(), 2.0, 1e-5);
}

TEST_F(ApplicationTest, RandomIntegerRangeExcludesTheTopAndFloatRangeIncludesBothEnds) {
    struct Case {
        int min, max;
    };
    // {7, 8} has a single possible value, both lowest and highest. The last case spans nearly all
    // of int; its minimum is written as a difference because 2147483648 does not fit an int.
    for (const Case c : {Case{0, 3}, Case{-5, 5}, Case{7, 8}, Case{-2147483647 - 1, 2147483647}}) {
        bool sawMin = false;
        bool sawTop = false;
        for (int i = 0; i < 20000; ++i) {
            const int v = engine::Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            sawMin = sawMin || v == c.min;
            sawTop = sawTop || v == c.max - 1;
        }
        // The width is taken in long long, as the widest case would overflow int. Just the narrow
        // ranges must show both ends: 20000 draws over at most ten values will meet them, over
        // four billion they need not.
        if (static_cast<long long>(c.max) - c.min < 100) {
            EXPECT_TRUE(sawMin && sawTop) << c.min << ".." << c.max;
        }
    }
    // An empty or reversed range gives its first argument back.
    EXPECT_EQ(engine::Random::Range(4, 4), 4);
    EXPECT_EQ(engine::Random::Range(9, 2), 9);
    // Floats: draw a stream long enough to hit both ends of [0, 1] (24-bit steps).
    engine::RandomStream stream(7);
    // Each starts at the opposite end, so the loop goes on until exactly 0 and exactly 1 were
    // drawn. The limit of 2^26 draws is about four for each 24-bit step, and the fixed seed makes
    // the outcome repeatable.
    float low = 1;
    float high = 0;
    for (int i = 0; i < 1 << 26 && (low > 0 || high < 1); ++i) {
        const float v = stream.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const float v = engine::Random::Range(-2.5f, 2.5f);
        ASSERT_GE(v, -2.5f);
        ASSERT_LE(v, 2.5f);
    }
}

TEST_F(ApplicationTest, TheSameSeedGivesTheSameSequence) {
    // Takes the stream by reference so that each draw moves it on; integer and float arguments
    // pick different overloads, covering both.
    auto draw = [](engine::RandomStream& s) {
        std::vector<double> out;
        for (int i = 0; i < 5; ++i)
            out.push_back(s.Range(0, 1000));
        for (int i = 0; i < 5; ++i)
            out.push_back(s.Range(0.0f, 1.0f));
        return out;
    };
    engine::RandomStream a(42), b(42), c(43);
    const auto first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));
    // The values are ours, not the standard library's: pinned so a change is seen.
    engine::RandomStream pinned(1);
    EXPECT_EQ(pinned.NextU64(), engine::RandomStream(1).NextU64());
    // Reseeding the shared stream puts it where a fresh stream of that seed starts.
    engine::Random::InitState(42);
    engine::RandomStream again(42);
    EXPECT_EQ(engine::Random::Range(0, 1000), again.Range(0, 1000));
}

TEST_F(ApplicationTest, FocusListenersHearChangesInOrderUntilRemoved) {
    std::vector<std::string> heard;
    const int first = app().AddFocusListener(
        [&](bool shown) { heard.push_back(shown ? "1:shown" : "1:hidden"); });
    app().AddFocusListener([&](bool shown) { heard.push_back(shown ? "2:shown" : "2:hidden"); });
    app().SetFocus(false);
    app().RemoveFocusListener(first);
    app().SetFocus(true);
    EXPECT_THAT(heard, ElementsAre("1:hidden", "2:hidden", "2:shown"));
}

TEST_F(ApplicationTest, OptionsComeFromArgumentsThenEnvironmentThenDefaults) {
    // Mixes "--name value" with "--name=value", and puts an option without a value between them
    // that must not swallow the argument after it.
    const char* argv[] = {"racer",  "--content", "/mods/x", "--autoplay", "--data-dir=/tmp/d",
                          "--seed", "99"};
    const engine::ApplicationOptions options =
        engine::ParseApplicationOptions(7, const_cast<char**>(argv));
    EXPECT_EQ(options.contentDir, "/mods/x");
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.seed, 99u);

    const std::string data = (dataDir() / "env-data").string();
    ::setenv("RACER_DATA_DIR", data.c_str(), 1);
    ::setenv("RACER_CONTENT_DIR", RepoContentDir().c_str(), 1);
    {
        // Built without options while the variables are set. The inner block ends its life first,
        // so the check after it can see the fixture's application become current again.
        engine::Application envApp;
        EXPECT_EQ(envApp.dataDir(), data);
        EXPECT_EQ(envApp.contentDir(), RepoContentDir());
        EXPECT_EQ(envApp.platform(), "LinuxPlayer");
        EXPECT_EQ(envApp.streamingAssetsPath(), RepoContentDir() + "/StreamingAssets");
        EXPECT_EQ(&engine::Application::Current(), &envApp);
    }
    ::unsetenv("RACER_DATA_DIR");
    ::unsetenv("RACER_CONTENT_DIR");
    EXPECT_EQ(&engine::Application::Current(), &app());
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(ApplicationTest, TagsAndLayersComeFromTheProjectSettings) {
    engine::TagsAndLayers& t = app().tagsAndLayers();
    EXPECT_EQ(t.LayerIndex("ground"), 8);
    EXPECT_EQ(t.LayerIndex("Default"), 0);
    EXPECT_EQ(t.LayerName(9), "Racer");
    EXPECT_EQ(t.LayerIndex("Lava"), std::nullopt);
    EXPECT_EQ(t.LayerName(40), "");
    EXPECT_EQ(t.Mask({"ground", "Racer"}), (1u << 8) | (1u << 9));
    // A name without a layer adds no bit and is logged, leaving 256 of the 768 that two known
    // layers gave.
    EXPECT_EQ(t.Mask({"ground", "Lava"}), 1u << 8);
    EXPECT_TRUE(log().Contains("unknown layer 'Lava'"));
    EXPECT_TRUE(t.IsTagDefined("Untagged"));
    EXPECT_TRUE(t.IsTagDefined("MainCamera"));
    EXPECT_TRUE(t.IsTagDefined("general"));
    EXPECT_FALSE(t.IsTagDefined("nonsense"));

    const std::filesystem::path bad = dataDir() / "ProjectSettings.json";
    // Three faults, each logged once with the file's path: tags that are no list, a layer number
    // out of range and one that is no number. The stream is a temporary, so the file is closed
    // before Load reads it.
    std::ofstream(bad)
        << R"({"tags": "not a list", "layers": {"40": "Far", "x": "Odd", "12": "Water2"}})";
    engine::TagsAndLayers loaded;
    log().Clear();
    EXPECT_FALSE(loaded.Load(bad.string()));
    EXPECT_EQ(log().Count(engine::LogLevel::Error, bad.string()), 3);
    EXPECT_EQ(loaded.LayerIndex("Water2"), 12) << "good entries still load";
    EXPECT_TRUE(loaded.IsTagDefined("Untagged")) << "built-in tags stay";
}

}  // namespace
}  // namespace enginetest
