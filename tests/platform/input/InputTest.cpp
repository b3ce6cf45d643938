// Keys, axes, buttons and the mouse from a scripted source; recording and replay.
#include <filesystem>
#include <fstream>
#include <vector>

#include "InputFixture.h"

using engine::Input;
using engine::Vector2;

namespace inputtest {
namespace {

class InputTest : public InputFixture {};

TEST_F(InputTest, KeyDownAndUpLastExactlyTheFrameOfThePress) {
    Script().Press(2, "a").Release(5, "a");
    struct Frame {
        bool held, down, up;
    };
    const Frame expected[] = {{false, false, false}, {false, false, false}, {true, true, false},
                              {true, false, false},  {true, false, false},  {false, false, true},
                              {false, false, false}};
    for (int frame = 0; frame < 7; ++frame) {
        Step(1);
        EXPECT_EQ(Input::GetKey("a"), expected[frame].held) << "frame " << frame;
        EXPECT_EQ(Input::GetKeyDown("a"), expected[frame].down) << "frame " << frame;
        EXPECT_EQ(Input::GetKeyUp("a"), expected[frame].up) << "frame " << frame;
        EXPECT_FALSE(Input::GetKey("b"));
    }
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameStillCountsAsAPress) {
    Script().Press(1, "space").Release(1, "space");
    Step(2);
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_TRUE(Input::GetButtonDown("Submit"));
    Step(1);
    EXPECT_FALSE(Input::GetKeyDown("space"));
}

TEST_F(InputTest, KeyAxesMoveAtTheirSensitivityAndFallBackAtTheirGravity) {
    // "Horizontal": positive d/right, negative a/left, sensitivity 3 and gravity 3 per second.
    Script().Press(0, "d").Release(30, "d").Press(60, "left");
    const float dt = 1.0f / 60.0f;
    Step(1, dt);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 3 * dt, 1e-5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    Step(19, dt);  // 20 frames: 1 reached at 1/3 s
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    Step(11, dt);  // frames 20..30: released at frame 30
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.0f - 3 * dt, 1e-5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    Step(30, dt);  // frame 60: "left" goes down
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -3 * dt, 1e-5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, AxesAndAnyKeyFollowEveryHeldKeyThroughOverlappingPresses) {
    // Keys of other axes and buttons, a repeated press and releases in either order: the
    // raw axis and anyKey must see exactly the keys still held.
    Script()
        .PressMouse(1, 0, Vector2(5, 5))
        .Press(2, "d")
        .Press(3, "d")  // again while held: still one key
        .ReleaseMouse(4, 0, Vector2(5, 5))
        .Press(5, "left")
        .Release(6, "d")
        .Release(7, "left")
        .Release(8, "left");  // released twice: nothing more to let go
    struct Frame {
        float horizontal;
        bool anyKey;
    };
    const Frame expected[] = {{0, false}, {0, true},  {1, true},  {1, true}, {1, true},
                              {0, true},  {-1, true}, {0, false}, {0, false}};
    for (int frame = 0; frame < 9; ++frame) {
        Step(1);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), expected[frame].horizontal) << "frame " << frame;
        EXPECT_EQ(Input::anyKey(), expected[frame].anyKey) << "frame " << frame;
    }
    Step(60);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, ScriptedStickValueOverridesTheAxis) {
    Script().SetAxis(1, "Vertical", 1.0f).SetAxis(4, "Vertical", 0.0f);
    Step(2);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    Step(3);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, MouseAxesAreThisFramesMovementTimesSensitivity) {
    Script()
        .MoveMouse(0, Vector2(100, 100))
        .MoveMouse(1, Vector2(110, 95))
        .MoveMouse(1, Vector2(120, 90));
    Step(1);
    const float firstX = Input::GetAxis("Mouse X");  // from the origin to (100, 100)
    EXPECT_NEAR(firstX, 10.0f, 1e-4f);
    Step(1);
    // Two moves in one frame add up: (+20, -10) pixels, sensitivity 0.1.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 2.0f, 1e-4f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -1.0f, 1e-4f);
    EXPECT_EQ(Input::mousePosition(), Vector2(120, 90));
    Step(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::mousePosition(), Vector2(120, 90));
}

TEST_F(InputTest, ButtonsAnswerToAnyOfTheirKeys) {
    // "Fire1": "left ctrl" or "mouse 0"; "Cancel": "escape".
    Script()
        .PressMouse(1, 0, Vector2(5, 5))
        .ReleaseMouse(2, 0, Vector2(5, 5))
        .Press(3, "left ctrl")
        .Press(4, "escape");
    Step(2);
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Step(1);
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));
    EXPECT_FALSE(Input::GetButton("Fire1"));
    Step(1);
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    Step(1);
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetKey("escape"));
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
}

TEST_F(InputTest, UnknownNamesAreLoggedOnceAndReadAsNothing) {
    Step(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetKey("hyperspace"));
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "\"Throttle\""), 1);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "\"Jump\""), 1);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "\"hyperspace\""), 1);
}

TEST_F(InputTest, SettingsFileDefinesAxesAndButtons) {
    const auto path = dataDir() / "settings.json";
    std::ofstream(path)
        << R"({"input": {"axes": [{"name": "Turn", "positive": ["e"], "negative": ["q"],
        "sensitivity": 1000, "gravity": 1000}], "buttons": [{"name": "Honk", "keys": ["h"]}]}})";
    ASSERT_TRUE(input().LoadSettings(path.string()));
    Script().Press(0, "q").Press(1, "h");
    Step(2);
    EXPECT_FLOAT_EQ(Input::GetAxis("Turn"), -1.0f);
    EXPECT_TRUE(Input::GetButtonDown("Honk"));
    EXPECT_FALSE(Input::GetButton("Fire1"));  // replaced, not merged

    std::ofstream(dataDir() / "bad.json") << "{ not json";
    EXPECT_FALSE(input().LoadSettings((dataDir() / "bad.json").string()));
    EXPECT_FALSE(input().LoadSettings((dataDir() / "missing.json").string()));
    EXPECT_TRUE(Input::GetButton("Honk"));  // a failed load keeps what was there
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "bad.json"), 1);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "missing.json"), 1);
}

// Frames with every key axis at rest and no key held change nothing, so their advance may be
// skipped: a press after an idle stretch moves exactly as the first press did, and an axis that
// falls back by a negative gravity (it drifts off zero by itself) keeps drifting.
TEST_F(InputTest, KeyAxesAfterIdleStretchesMoveAsOnTheFirstPress) {
    const auto path = dataDir() / "settings.json";
    std::ofstream(path) << R"({"input": {"axes": [
        {"name": "Turn", "positive": ["e"], "negative": ["q"], "sensitivity": 3, "gravity": 3}]}})";
    ASSERT_TRUE(input().LoadSettings(path.string()));
    Script().Press(0, "e").Release(10, "e").Press(200, "e").Release(210, "e").Press(260, "q");
    const float dt = 1.0f / 60.0f;
    std::vector<float> first, again;
    for (int frame = 0; frame < 280; ++frame) {
        Step(1, dt);
        if (frame < 40) {
            first.push_back(Input::GetAxis("Turn"));
        } else if (frame >= 200 && frame < 240) {
            again.push_back(Input::GetAxis("Turn"));
        } else if (frame < 200) {
            EXPECT_EQ(Input::GetAxis("Turn"), 0.0f) << "frame " << frame;
        }
    }
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.back(), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Turn"), -(20 * 3 * dt), 1e-5f);  // q held since frame 260

    std::ofstream(path) << R"({"input": {"axes": [
        {"name": "Turn", "positive": ["e"], "negative": ["q"], "sensitivity": 3, "gravity": 3},
        {"name": "Drift", "positive": ["x"], "gravity": -0.5, "dead": 0.01}]}})";
    ASSERT_TRUE(input().LoadSettings(path.string()));
    Script().Release(0, "q");
    // Nothing holds "x": the negative gravity pushes the axis off zero by 0.5 dt a frame, which
    // its dead zone takes back at 1/60 s, but not at 1/30 s.
    for (int frame = 0; frame < 60; ++frame) {
        Step(1, dt);
        EXPECT_EQ(Input::GetAxis("Drift"), 0.0f) << "frame " << frame;
    }
    Step(1, 2 * dt);
    EXPECT_NEAR(Input::GetAxis("Drift"), dt, 1e-6f);
    Step(1, 2 * dt);
    EXPECT_NEAR(Input::GetAxis("Drift"), 2 * dt, 1e-6f);
    EXPECT_EQ(Input::GetAxis("Turn"), 0.0f);  // back at rest 20 frames after q came up
}

TEST_F(InputTest, RecordingReplaysTheSameFrames) {
    Script()
        .Press(1, "w")
        .MoveMouse(2, Vector2(30, 40))
        .PressMouse(3, 0, Vector2(30, 40))
        .Release(4, "w")
        .SetAxis(4, "Horizontal", 0.5f)
        .FingerDown(5, 7, Vector2(1, 2))
        .FingerUp(6, 7, Vector2(3, 4));
    input().StartRecording();
    struct State {
        bool w, wDown, mouse;
        float vertical, horizontal;
        Vector2 position;
        bool operator==(const State&) const = default;
    };
    auto sample = [] {
        return State{Input::GetKey("w"),           Input::GetKeyDown("w"),
                     Input::GetMouseButton(0),     Input::GetAxis("Vertical"),
                     Input::GetAxis("Horizontal"), Input::mousePosition()};
    };
    std::vector<State> live;
    for (int i = 0; i < 8; ++i) {
        Step(1);
        live.push_back(sample());
    }
    const engine::InputRecording recording = input().StopRecording();
    EXPECT_EQ(recording.events().size(), 7u);
    const std::string file = (dataDir() / "input.jsonl").string();
    ASSERT_TRUE(recording.Save(file));
    const auto loaded = engine::InputRecording::Load(file);
    ASSERT_TRUE(loaded.has_value());

    Restart();
    input().SetSource(std::make_unique<engine::ScriptedInput>(*loaded));
    for (int i = 0; i < 8; ++i) {
        Step(1);
        EXPECT_TRUE(sample() == live[std::size_t(i)]) << "frame " << i;
    }
}

TEST_F(InputTest, MalformedRecordingIsRefusedWithItsLine) {
    const std::string file = (dataDir() / "broken.jsonl").string();
    std::ofstream(file) << R"({"frame": 1, "kind": "KeyDown", "name": "a"})"
                        << "\n"
                        << R"({"frame": 2, "kind": "Teleport"})"
                        << "\n";
    EXPECT_FALSE(engine::InputRecording::Load(file).has_value());
    EXPECT_TRUE(log().Contains("broken.jsonl:2"));
    EXPECT_FALSE(engine::InputRecording::Load((dataDir() / "none.jsonl").string()).has_value());
}

}  // namespace
}  // namespace inputtest
