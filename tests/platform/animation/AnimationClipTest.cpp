/*
 * Checks how clips and controllers are read from JSON and how a clip's curves are evaluated. Clips
 * arrive by two routes: written as files into an AnimationWorld and loaded by its resource store,
 * or handed as text straight to FromJson. The curve tests build their keys in place and need no
 * application. Results that must agree to the last bit are compared with memcmp, while LogCapture
 * shows what a refused or corrected input reported.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AnimationWorld.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/ResourceStore.h"

namespace engine {
namespace {

using testing::AnimationWorld;

TEST(AnimationClip, LoadsThroughTheResourceStoreAndSortsKeysAndEvents) {
    AnimationWorld world;
    // Both lists are written latest first, so finding time 0 in keys[0] and "kneele_finish" in
    // events[1] below proves that loading sorted them.
    world.WriteJson("Anim/kneel", R"({
      "kind": "AnimationClip", "length": 2, "curves": [
        { "path": "Hips", "property": "localPosition",
          "keys": [ { "time": 1, "value": [0, -0.5, 0] }, { "time": 0, "value": [0, 0, 0] } ] } ],
      "events": [ { "time": 2, "function": "OnAnimationEvent", "stringParameter": "kneele_finish" },
                  { "time": 0.1, "function": "OnAnimationEvent" } ] })");
    auto* clip = world.app().resources().Load<AnimationClip>("Anim/kneel");
    ASSERT_NE(clip, nullptr);
    // The file gives neither a name nor a loop flag: the name comes from the last part of the
    // path, and a clip does not loop unless told to.
    EXPECT_EQ(clip->name(), "kneel");
    EXPECT_FALSE(clip->loop);
    EXPECT_EQ(clip->length, 2.0f);
    ASSERT_EQ(clip->curves.size(), 1u);
    EXPECT_EQ(clip->curves[0].keys[0].time, 0.0f);
    // Halfway between the keys at 0 and 1, y is halfway from 0 to -0.5.
    EXPECT_NEAR(clip->curves[0].Evaluate(0.5f).y, -0.25f, 1e-6f);
    EXPECT_NEAR(clip->curves[0].Evaluate(-1).y, 0.0f, 1e-6f);  // held before the first key
    EXPECT_NEAR(clip->curves[0].Evaluate(5).y, -0.5f, 1e-6f);  // and after the last
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[1].stringParameter, "kneele_finish");
    // The one curve moves "Hips"; only a position curve with an empty path moves the root.
    EXPECT_EQ(clip->rootPositionCurve(), nullptr);
}

TEST(AnimationClip, EvaluatingWithAHintGivesTheSameBitsAsASearch) {
    // Keys with a repeated time (a jump), a key at a negative time, unevenly spaced.
    const std::vector<Keyframe> keys = {{-0.5f, Vector3(1, 0, 0)}, {0, Vector3(0, 2, 0)},
                                        {0.3f, Vector3(0, 0, 3)},  {0.3f, Vector3(5, 0, 0)},
                                        {0.31f, Vector3(1, 1, 1)}, {1.2f, Vector3(-2, 0, 4)}};
    // Forward in small and large steps, back again, at keys exactly, outside the keys.
    std::vector<float> times;
    for (float t = -0.7f; t < 1.4f; t += 0.0173f)
        times.push_back(t);
    // 0.3 is the repeated time, with 0.2999 and 0.305 on either side of it. Which of its two
    // values wins is not fixed here, only that all three lookups agree.
    for (float t : {1.2f, 0.3f, 0.31f, 0.0f, -0.5f, 0.305f, 0.9f, 0.1f, 2.0f, -3.0f, 0.2999f})
        times.push_back(t);
    for (const CurveInterpolation mode : {CurveInterpolation::Linear, CurveInterpolation::Smooth}) {
        AnimationCurve curve;
        curve.interpolation = mode;
        curve.keys = keys;
        // Hint and cursor are made once per curve and carried through all the times, so each
        // lookup starts from what the last one left behind, also after a jump backwards. Made anew
        // for each time, they would never be stale.
        std::size_t hint = 0;
        CurveCursor cursor;  // keeps the slopes of the keys it found too
        for (const float t : times) {
            const Vector3 searched = curve.Evaluate(t);
            const Vector3 hinted = curve.Evaluate(t, hint);
            const Vector3 cursored = curve.Evaluate(t, cursor);
            EXPECT_EQ(std::memcmp(&searched, &hinted, sizeof hinted), 0) << "time " << t;
            EXPECT_EQ(std::memcmp(&searched, &cursored, sizeof cursored), 0) << "time " << t;
        }
        // The curve has six keys, so 99 is no valid index into them; the lookup must still end at
        // the right pair of keys.
        std::size_t wild = 99;  // a hint from another curve
        const Vector3 searched = curve.Evaluate(0.7f);
        const Vector3 hinted = curve.Evaluate(0.7f, wild);
        EXPECT_EQ(std::memcmp(&searched, &hinted, sizeof hinted), 0);
        // A cursor made on another curve whose keys sit at the same times with other values.
        AnimationCurve twin = curve;
        // The factor matters: adding an offset alone would leave the slopes between keys
        // unchanged, and a slope wrongly kept from the twin would go unnoticed.
        for (Keyframe& k : twin.keys)
            k.value = k.value * 2.0f + Vector3(1, -1, 0.5f);
        CurveCursor other;
        (void)twin.Evaluate(0.7f, other);
        // At 0.7 both curves are between their keys at 0.31 and 1.2, so the cursor's position fits
        // this curve too. Comparing times cannot reveal that its remembered slopes belong to other
        // values.
        const Vector3 fromOther = curve.Evaluate(0.7f, other);
        EXPECT_EQ(std::memcmp(&searched, &fromOther, sizeof fromOther), 0);
    }
}

TEST(AnimationClip, SmoothCurvesPassThroughEveryKey) {
    AnimationCurve curve;
    curve.interpolation = CurveInterpolation::Smooth;
    curve.keys = {{0, Vector3(0)}, {1, Vector3(1)}, {2, Vector3(4)}, {3, Vector3(9)}};
    for (const Keyframe& k : curve.keys)
        EXPECT_NEAR(curve.Evaluate(k.time).x, k.value.x, 1e-5f);
    // Between keys only the bounds are checked: 1.5 lies between the keys with values 1 and 4, and
    // the exact shape of the easing is left open.
    EXPECT_GT(curve.Evaluate(1.5f).x, 1.0f);
    EXPECT_LT(curve.Evaluate(1.5f).x, 4.0f);
}

TEST(AnimationClip, BadFilesAreErrorsThatNameTheFile) {
    // The fragment is text the log must contain, so that the error points at the faulty field and
    // not just at the file.
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {R"([1, 2])", "not a JSON object"},
        {R"({ "length": -1 })", "length"},
        {R"({ "curves": [ { "path": "A", "property": "colour", "keys": [] } ] })", "property"},
        {R"({ "curves": [ { "property": "localScale", "keys": [ { "time": 0, "value": [1, 1] } ] } ] })",
         "value"},
        {R"({ "events": [ { "time": 0.2 } ] })", "function"},
        {R"({ "loop": "yes" })", "loop"},
        {R"({ "loop": true, "loop": "yes" })", "loop"},  // a repeated key: the last one counts
        {R"({ "name": 5 })", "name"},
        {R"({ "curves": [ { "property": "localScale", "interpolation": 1, "keys": [] } ] })",
         "interpolation"},
        {R"({ "curves": { "property": "localScale" } })", "curves"},
        {R"({ "curves": [ 7 ] })", "must be an object"},
        {R"({ "curves": [ { "path": 1, "property": "localScale", "keys": [] } ] })", "path"},
        {R"({ "curves": [ { "property": "localScale" } ] })", "keys"},
        {R"({ "curves": [ { "property": "localScale", "keys": [ 5 ] } ] })", "each key"},
        {R"({ "curves": [ { "property": "localScale", "keys": [ { "value": [1, 1, 1] } ] } ] })",
         "each key"},
        {R"({ "events": { "time": 0.2 } })", "events"},
        {R"({ "events": [ "F" ] })", "function"},
        {R"({ "events": [ { "time": 0.2, "function": "F", "stringParameter": 2 } ] })",
         "stringParameter"},
        // A number beyond the signed 64-bit range: read through the other JSON reader.
        {R"({ "loop": "yes", "extra": 18446744073709551615 })", "loop"},
        {R"({ "curves": [ { "property": "localScale", "keys": [ 18446744073709551615 ] } ] })",
         "each key"},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        EXPECT_EQ(AnimationClip::FromJson(c.text, "Anim/bad"), nullptr) << c.text;
        // Exactly one error per file, also for the cases that go through the other reader. The
        // capture is made anew for each case, so counts do not add up.
        EXPECT_EQ(logs.Count(LogLevel::Error, "Anim/bad"), 1) << c.text;
        EXPECT_TRUE(logs.Contains(c.fragment)) << c.text;
    }
}

// Key values are read as floats the way they always were: whole numbers straight from their
// integer (one rounding), fractions from their double, -0 kept only when written as a fraction.
TEST(AnimationClip, NumbersBecomeFloatsWithOneRounding) {
    struct Case {
        const char* number;
        float expected;
    };
    // 16777217 is 2^24 + 1, halfway between two floats, and the tie goes to the even one,
    // 16777216. 9223372586610589697 is 2^63 + 2^39 + 1, just over half of the 2^40 step between
    // floats there, so it rounds up to 2^63 + 2^40. A double would first drop the final 1, leaving
    // a tie that falls back to 2^63.
    const Case cases[] = {
        {"-0", 0.0f},
        {"-0.0", -0.0f},
        {"16777217", 16777216.0f},
        {"0.1", 0.1f},
        {"1e-50", 0.0f},
        {"-9223372036854775808", static_cast<float>(INT64_MIN)},
        // Beyond the signed 64-bit range: through a double it would round to 2^63 instead.
        {"9223372586610589697", static_cast<float>(9223372586610589697ull)},
        {"18446744073709551615", static_cast<float>(18446744073709551615ull)},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"({ "length": 2, "curves": [ { "property": "localScale",
            "keys": [ { "time": 1, "value": [)") +
            c.number + ", 0, 0] } ] } ] }";
        const auto clip = AnimationClip::FromJson(text, "Anim/numbers");
        ASSERT_NE(clip, nullptr) << c.number;
        const float got = clip->curves.at(0).keys.at(0).value.x;
        // Compared as bytes because 0.0f == -0.0f holds, which would make the first two cases
        // indistinguishable.
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0)
            << c.number << ": " << got << " instead of " << c.expected;
    }
}

// The store hands its own parse and the file's text to the clip loader: a file that needs the
// text read again (an integer beyond 64 bits) gives what reading the text alone gives.
TEST(AnimationClip, ThroughTheResourceStoreNumbersReadAsFromTheTextAlone) {
    AnimationWorld world;
    for (const char* number : {"0.1", "-0", "18446744073709551615"}) {
        const std::string text =
            std::string(R"({ "kind": "AnimationClip", "length": 2, "curves": [ {
            "property": "localScale", "keys": [ { "time": 1, "value": [)") +
            number + ", 0, 0] } ] } ] }";
        // The number's length makes the file name: n3, n2 and n20. A new number needs a length of
        // its own, or it would share a path with an earlier one and could get the clip already
        // loaded from there.
        const std::string path = std::string("Anim/n") + std::to_string(std::strlen(number));
        world.WriteJson(path, text);
        const auto* loaded = world.app().resources().Load<AnimationClip>(path);
        const auto alone = AnimationClip::FromJson(text, path);
        ASSERT_NE(loaded, nullptr) << number;
        ASSERT_NE(alone, nullptr) << number;
        const float a = loaded->curves.at(0).keys.at(0).value.x;
        const float b = alone->curves.at(0).keys.at(0).value.x;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << number;
        EXPECT_EQ(loaded->name(), alone->name());
    }
}

TEST(AnimationClip, EventsOutsideTheClipAreMovedInsideWithAWarning) {
    LogCapture logs;
    auto clip = AnimationClip::FromJson(
        R"({ "length": 1, "events": [ { "time": 1.5, "function": "F", "stringParameter": "late" } ] })",
        "Anim/late");
    ASSERT_NE(clip, nullptr);
    // The event is kept and its time cut from 1.5 to the clip's length, 1, where playback still
    // reaches it.
    EXPECT_EQ(clip->events[0].time, 1.0f);
    EXPECT_EQ(logs.Count(LogLevel::Warning, "late"), 1);
}

TEST(AnimatorController, MapsValuesToClipsAndRejectsBadMaps) {
    auto controller = AnimatorController::FromJson(
        R"({ "parameter": "state", "defaultClip": "Anim/idle", "clips": { "0": "Anim/idle", "-1": "Anim/none" } })",
        "Anim/ctrl");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->ClipPathFor(0).value(), "Anim/idle");
    EXPECT_EQ(controller->ClipPathFor(-1).value(), "Anim/none");
    // An unmapped value gives no path, although the file names a default clip: the lookup does not
    // fall back to it.
    EXPECT_FALSE(controller->ClipPathFor(7).has_value());
    LogCapture logs;
    EXPECT_EQ(AnimatorController::FromJson(R"({ "clips": { "one": "Anim/idle" } })", "Anim/ctrl"),
              nullptr);
    EXPECT_EQ(
        AnimatorController::FromJson(R"({ "parameter": "" , "clips": { "1": "a" } })", "Anim/ctrl"),
        nullptr);
    EXPECT_EQ(AnimatorController::FromJson(R"({ })", "Anim/ctrl"), nullptr);
    // One error for each refusal: a key that is not an integer, an empty parameter name and a file
    // without clips.
    EXPECT_EQ(logs.Count(LogLevel::Error, "Anim/ctrl"), 3);
}

}  // namespace
}  // namespace engine
