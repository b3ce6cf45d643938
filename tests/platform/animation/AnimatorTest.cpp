#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AnimationWorld.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/ResourceStore.h"
#include "platform/engine/Messages.h"

namespace engine {
namespace {

using testing::AnimationWorld;

/// Records every message it receives with the frame it arrived in.
class EventRecorder final : public ComponentOf<EventRecorder> {
public:
    static constexpr std::string_view kTypeName = "EventRecorder";
    struct Entry {
        std::string function, argument;
        long long frame;
    };
    std::vector<Entry> entries;
    std::function<void(const std::string&)> onEvent;

    bool ReceiveMessage(std::string_view message, const MessageValue& value) override {
        const auto* text = std::get_if<std::string>(&value);
        entries.push_back(
            Entry{std::string(message), text ? *text : "", Application::Current().frameCount});
        if (onEvent)
            onEvent(entries.back().argument);
        return true;
    }
    int Count(std::string_view argument) const {
        int n = 0;
        for (const Entry& e : entries)
            n += e.argument == argument ? 1 : 0;
        return n;
    }
    std::vector<long long> Frames(std::string_view argument) const {
        std::vector<long long> out;
        for (const Entry& e : entries) {
            if (e.argument == argument)
                out.push_back(e.frame);
        }
        return out;
    }
};

/// Takes over root motion and records what the animator reports.
class RootMotionProbe final : public ComponentOf<RootMotionProbe>, public RootMotionHandler {
public:
    static constexpr std::string_view kTypeName = "RootMotionProbe";
    Vector3 total{0, 0, 0};
    int calls = 0;
    void OnAnimatorMove() override {
        ++calls;
        total += gameObject().GetComponent<Animator>()->deltaPosition();
    }
};

constexpr const char* kRunClip = R"({
  "kind": "AnimationClip", "name": "run", "length": 1.0, "loop": true,
  "events": [ { "time": 0.5, "function": "OnAnimationEvent", "stringParameter": "half" },
              { "time": 1.0, "function": "OnAnimationEvent", "stringParameter": "run_finish" } ]
})";
constexpr const char* kKickClip = R"({
  "kind": "AnimationClip", "name": "kick", "length": 0.5,
  "events": [ { "time": 0, "function": "OnAnimationEvent", "stringParameter": "kick_start" },
              { "time": 0.25, "function": "OnAnimationEvent", "stringParameter": "kickLeg" },
              { "time": 0.5, "function": "OnAnimationEvent", "stringParameter": "kick_finish" } ]
})";
constexpr const char* kArmClip = R"({
  "kind": "AnimationClip", "name": "wave", "length": 1.0, "loop": true,
  "curves": [
    { "path": "Body/Arm", "property": "localPosition", "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 2, 0] } ] },
    { "path": "Body/Arm", "property": "localRotation", "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 0, 90] } ] },
    { "path": "Body", "property": "localScale", "interpolation": "smooth",
      "keys": [ { "time": 0, "value": [1, 1, 1] }, { "time": 1, "value": [3, 3, 3] } ] } ]
})";
constexpr const char* kWalkClip = R"({
  "kind": "AnimationClip", "name": "walk", "length": 1.0, "loop": true,
  "curves": [ { "path": "", "property": "localPosition", "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 0, 2] } ] } ]
})";
constexpr const char* kController = R"({
  "kind": "AnimatorController", "parameter": "state", "defaultClip": "Anim/run",
  "clips": { "2": "Anim/run", "5": "Anim/run", "8": "Anim/kick", "3": "Anim/wave", "1": "Anim/walk" }
})";

struct Rig {
    GameObject* object;
    Animator* animator;
    EventRecorder* recorder;
};

Rig MakeRig(AnimationWorld& world) {
    world.WriteJson("Anim/run", kRunClip);
    world.WriteJson("Anim/kick", kKickClip);
    world.WriteJson("Anim/wave", kArmClip);
    world.WriteJson("Anim/walk", kWalkClip);
    world.WriteJson("Anim/racer", kController);
    auto* controller = world.app().resources().Load<AnimatorController>("Anim/racer");
    EXPECT_NE(controller, nullptr);
    GameObject& object = world.scene().CreateGameObject("model");
    GameObject& body = world.scene().CreateGameObject("Body", &object.transform());
    world.scene().CreateGameObject("Arm", &body.transform());
    auto& recorder = object.AddComponent<EventRecorder>();
    auto& animator = object.AddComponent<Animator>();
    animator.setController(controller);
    return Rig{&object, &animator, &recorder};
}

TEST(Animator, EventsFireOncePerCycleAtTheirTimesAndThePlaybackSpeed) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    rig.animator->setSpeed(0.8f);
    const long long start = world.app().frameCount;
    world.Step(255, 0.02f);  // 5.1 s of game time: 4 clip cycles and a bit at speed 0.8
    EXPECT_EQ(rig.recorder->Count("half"), 4);
    EXPECT_EQ(rig.recorder->Count("run_finish"), 4);
    // Clip time 0.5 is reached after 0.625 s of game time: in the 32nd step (0.64 s).
    const auto half = rig.recorder->Frames("half");
    ASSERT_FALSE(half.empty());
    EXPECT_EQ(half.front() - start, 32);
    // Each cycle takes 1.25 s.
    const auto finish = rig.recorder->Frames("run_finish");
    ASSERT_EQ(finish.size(), 4u);
    for (std::size_t i = 1; i < finish.size(); ++i)
        EXPECT_NEAR(finish[i] - finish[i - 1], 62.5, 1.0);
    EXPECT_EQ(rig.recorder->entries.front().function, "OnAnimationEvent");
}

TEST(Animator, AnEventAtALoopingClipsEndFiresExactlyOncePerCrossing) {
    // Frames that land exactly on the boundary, frames that straddle it, and frames larger than
    // a whole cycle.
    struct Case {
        float dt;
        int steps;  // 10 clip seconds or a little more
    };
    for (const Case c : {Case{0.25f, 40}, Case{0.3f, 34}, Case{2.5f, 4}}) {
        const float dt = c.dt;
        AnimationWorld world;
        Rig rig = MakeRig(world);
        world.Step(c.steps, dt);
        EXPECT_EQ(rig.recorder->Count("run_finish"), 10) << "dt " << dt;
        EXPECT_EQ(rig.recorder->Count("half"), 10) << "dt " << dt;
    }
}

// Each step passes exactly the events whose time in the unwrapped playback (cycle * length +
// event time) lies after the step's start and at or before its end (at its start too on the
// clip's first step), in time order: also with steps landing on event times, ties, events at a
// cycle's start and end, steps longer than a cycle, speeds changed and frozen between steps and
// a clip started again in the middle of a cycle.
TEST(Animator, EventsFireAtTheStepsThatPassTheirTimes) {
    constexpr const char* kTickClip = R"({
      "kind": "AnimationClip", "name": "tick", "length": 0.3, "loop": true,
      "events": [ { "time": 0, "function": "OnAnimationEvent", "stringParameter": "a" },
                  { "time": 0.1, "function": "OnAnimationEvent", "stringParameter": "b" },
                  { "time": 0.1, "function": "OnAnimationEvent", "stringParameter": "c" },
                  { "time": 0.3, "function": "OnAnimationEvent", "stringParameter": "d" } ]
    })";
    constexpr const char* kOnceClip = R"({
      "kind": "AnimationClip", "name": "once", "length": 0.75,
      "events": [ { "time": 0.25, "function": "OnAnimationEvent", "stringParameter": "a" },
                  { "time": 0.5, "function": "OnAnimationEvent", "stringParameter": "b" },
                  { "time": 0.75, "function": "OnAnimationEvent", "stringParameter": "c" } ]
    })";
    struct Case {
        const char* clip;
        float dt;
    };
    const Case cases[] = {{"Anim/tick", 1.0f / 300}, {"Anim/tick", 0.05f},    {"Anim/tick", 0.1f},
                          {"Anim/tick", 0.7f},       {"Anim/once", 0.125f},   {"Anim/once", 0.04f},
                          {"Anim/run", 0.25f},       {"Anim/run", 1.0f / 300}};
    const float speeds[] = {1, 0.5f, 0, 3, 1, 0.8f, 1.25f, 0, 1};
    for (const Case& c : cases) {
        AnimationWorld world;
        world.WriteJson("Anim/tick", kTickClip);
        world.WriteJson("Anim/once", kOnceClip);
        Rig rig = MakeRig(world);
        rig.animator->Play(c.clip);
        const AnimationClip* clip = rig.animator->currentClip();
        ASSERT_NE(clip, nullptr);
        std::vector<std::string> expected;
        bool fresh = true;
        const long long start = world.app().frameCount;
        for (int step = 0; step < 600; ++step) {
            if (step % 67 == 0)
                rig.animator->setSpeed(speeds[(step / 67) % std::size(speeds)]);
            if (step == 301) {
                rig.animator->Play(c.clip);  // from its start again, mid-cycle
                fresh = true;
            }
            const float from = rig.animator->playbackTime();
            world.Step(1, c.dt);
            const float to = rig.animator->playbackTime();
            if (to == from && !fresh)
                continue;
            const long first = clip->loop ? static_cast<long>(std::floor(from / clip->length)) : 0;
            const long last = clip->loop ? static_cast<long>(std::floor(to / clip->length)) : 0;
            for (long cycle = first; cycle <= last; ++cycle) {
                for (const AnimationEvent& event : clip->events) {
                    const float at = static_cast<float>(cycle) * clip->length + event.time;
                    if ((at > from || (fresh && at >= from)) && at <= to)
                        expected.push_back(event.stringParameter + "@" + std::to_string(step));
                }
            }
            fresh = false;
        }
        std::vector<std::string> fired;
        for (const EventRecorder::Entry& e : rig.recorder->entries)
            fired.push_back(e.argument + "@" + std::to_string(e.frame - start - 1));
        EXPECT_EQ(fired, expected) << c.clip << " dt " << c.dt;
        EXPECT_GE(expected.size(), 3u) << c.clip << " dt " << c.dt;
    }
}

TEST(Animator, SetIntegerSwitchesClipsAndRestartsTheNewOne) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    world.Step(10, 0.05f);  // half a second of "run"
    EXPECT_EQ(rig.animator->currentClip()->name(), "run");
    rig.animator->SetInteger("state", 8);
    EXPECT_EQ(rig.animator->GetInteger("state"), 8);
    EXPECT_EQ(rig.animator->currentClip()->name(), "kick");
    EXPECT_EQ(rig.animator->playbackTime(), 0.0f);
    world.Step(1, 0.05f);
    EXPECT_EQ(rig.recorder->Count("kick_start"), 1);  // an event at 0 fires as the clip starts
    world.Step(20, 0.05f);
    EXPECT_EQ(rig.recorder->Count("kickLeg"), 1);
    EXPECT_EQ(rig.recorder->Count("kick_finish"), 1);  // a one-shot clip fires its end once
    EXPECT_EQ(rig.recorder->Count("kick_start"), 1);

    // Values that map to the clip already playing keep it going; unmapped values change nothing.
    rig.animator->SetInteger("state", 2);
    world.Step(4, 0.05f);
    const float time = rig.animator->playbackTime();
    rig.animator->SetInteger("state", 5);
    rig.animator->SetInteger("state", 42);
    rig.animator->SetInteger("other", 8);
    EXPECT_EQ(rig.animator->currentClip()->name(), "run");
    EXPECT_EQ(rig.animator->playbackTime(), time);
    EXPECT_EQ(rig.animator->GetInteger("other"), 8);
    EXPECT_EQ(rig.animator->GetInteger("never set"), 0);
}

TEST(Animator, AHandlerThatSwitchesClipsEndsTheOldClipsEvents) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    rig.animator->SetInteger("state", 8);
    // "kickLeg" sends the animator back to running: "kick_finish" of the same frame is dropped.
    rig.recorder->onEvent = [&](const std::string& name) {
        if (name == "kickLeg")
            rig.animator->SetInteger("state", 2);
    };
    world.Step(1, 0.6f);
    EXPECT_EQ(rig.recorder->Count("kickLeg"), 1);
    EXPECT_EQ(rig.recorder->Count("kick_finish"), 0);
    EXPECT_EQ(rig.animator->currentClip()->name(), "run");
}

TEST(Animator, CurvesMoveTurnAndScaleChildren) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    rig.animator->SetInteger("state", 3);
    world.Step(5, 0.05f);  // clip time 0.25
    Transform* body = rig.object->transform().Find("Body");
    Transform* arm = body->Find("Arm");
    EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-4f);
    EXPECT_NEAR(arm->localEulerAngles().z, 22.5f, 1e-2f);
    // Smooth between two keys eases in and out: 3s^2 - 2s^3 at s = 0.25.
    EXPECT_NEAR(body->localScale().x, 1.0f + 2.0f * 0.15625f, 1e-4f);
    world.Step(5, 0.05f);
    EXPECT_NEAR(arm->localPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(body->localScale().x, 2.0f, 1e-4f);
}

TEST(Animator, RootMotionMovesTheObjectAlongItsFacing) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    rig.object->transform().setEulerAngles(Vector3(0, 90, 0));  // facing +x
    rig.animator->setApplyRootMotion(true);
    rig.animator->SetInteger("state", 1);
    world.Step(25, 0.02f);  // 0.5 s of a clip that walks 2 units per second
    EXPECT_NEAR(rig.animator->deltaPosition().x, 0.04f, 1e-4f);
    EXPECT_NEAR(rig.object->transform().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rig.object->transform().position().z, 0.0f, 1e-3f);
    world.Step(50, 0.02f);  // across a loop: the motion goes on, it does not jump back
    EXPECT_NEAR(rig.object->transform().position().x, 3.0f, 1e-3f);

    // Without root motion the displacement is only reported.
    rig.animator->setApplyRootMotion(false);
    world.Step(10, 0.02f);
    EXPECT_NEAR(rig.object->transform().position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(rig.animator->deltaPosition().x, 0.04f, 1e-4f);
}

TEST(Animator, ARootMotionHandlerGetsTheDisplacementAndTheObjectStays) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    auto& probe = rig.object->AddComponent<RootMotionProbe>();
    rig.animator->setApplyRootMotion(true);
    rig.animator->setSpeed(0.5f);
    rig.animator->SetInteger("state", 1);
    world.Step(40, 0.05f);  // 2 s at half speed: one clip cycle, 2 units
    EXPECT_EQ(probe.calls, 40);
    EXPECT_NEAR(probe.total.z, 2.0f, 1e-3f);
    EXPECT_NEAR(rig.object->transform().position().z, 0.0f, 1e-6f);
    // A frame of zero length still calls back, with no displacement.
    world.Step(1, 0.0f);
    EXPECT_EQ(probe.calls, 41);
    EXPECT_EQ(rig.animator->deltaPosition(), Vector3(0));
}

// The root displacement each advance reports, worked out from scratch: the offset at the
// advance's end minus the one at its start, whole cycles added up.
Vector3 RootOffsetFromScratch(const AnimationClip& clip, float t) {
    const AnimationCurve* root = clip.rootPositionCurve();
    if (root == nullptr)
        return Vector3(0);
    if (!clip.loop)
        return root->Evaluate(std::min(t, clip.length));
    const float cycles = std::floor(t / clip.length);
    const Vector3 perCycle = root->Evaluate(clip.length) - root->Evaluate(0);
    return root->Evaluate(t - cycles * clip.length) + perCycle * cycles;
}

TEST(Animator, RootMotionIsExactlyTheDifferenceOfOffsetsThroughLoopsSpeedsAndClips) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    world.WriteJson("Anim/lunge", R"({
      "kind": "AnimationClip", "length": 0.7, "curves": [ { "path": "", "property": "localPosition",
        "interpolation": "smooth", "keys": [ { "time": 0, "value": [0, 0, 0] },
        { "time": 0.3, "value": [0.2, 0, 1.1] }, { "time": 0.7, "value": [0.1, 0.05, 1.7] } ] } ] })");
    Transform& moved = rig.object->transform();
    moved.setEulerAngles(Vector3(0, 33, 0));
    GameObject& twin = world.scene().CreateGameObject("twin");
    twin.transform().setPosition(moved.position());
    twin.transform().setRotation(moved.rotation());
    rig.animator->setApplyRootMotion(true);
    rig.animator->SetInteger("state", 1);  // walk: a looping root curve
    const float dts[] = {0.017f, 0.25f, 0.033f, 1.9f, 0.0f};
    for (int frame = 0; frame < 80; ++frame) {
        if (frame == 20)
            rig.animator->setSpeed(1.7f);
        if (frame == 40)
            rig.animator->Play("Anim/lunge");  // one-shot: holds its last offset
        if (frame == 55)
            rig.animator->SetInteger("state", 1);
        if (frame == 60)
            rig.animator->setSpeed(0.3f);
        const AnimationClip* clip = rig.animator->currentClip();
        const float from = rig.animator->playbackTime();
        world.Step(1, dts[frame % 5]);
        ASSERT_EQ(rig.animator->currentClip(), clip);
        const Vector3 local = RootOffsetFromScratch(*clip, rig.animator->playbackTime()) -
                              RootOffsetFromScratch(*clip, from);
        const Vector3 expected =
            local == Vector3(0) ? Vector3(0) : twin.transform().rotation() * local;
        const Vector3 reported = rig.animator->deltaPosition();
        EXPECT_EQ(std::memcmp(&reported, &expected, sizeof expected), 0) << "frame " << frame;
        if (expected != Vector3(0))
            twin.transform().setPosition(twin.transform().position() + expected);
        const Vector3 at = moved.position();
        const Vector3 twinAt = twin.transform().position();
        EXPECT_EQ(std::memcmp(&at, &twinAt, sizeof at), 0) << "frame " << frame;
    }
}

TEST(Animator, HandlersAddedOrRemovedLaterTakeOverOrGiveBackRootMotion) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    rig.animator->setApplyRootMotion(true);
    rig.animator->SetInteger("state", 1);
    world.Step(10, 0.05f);  // 0.5 s: one unit along z
    EXPECT_NEAR(rig.object->transform().position().z, 1.0f, 1e-4f);
    auto* probe = &rig.object->AddComponent<RootMotionProbe>();
    world.Step(10, 0.05f);
    EXPECT_EQ(probe->calls, 10);
    EXPECT_NEAR(rig.object->transform().position().z, 1.0f, 1e-4f);
    probe->setEnabled(false);  // a disabled handler neither hears nor takes over
    world.Step(5, 0.05f);
    EXPECT_EQ(probe->calls, 10);
    EXPECT_NEAR(rig.object->transform().position().z, 1.5f, 1e-4f);
    probe->setEnabled(true);
    world.Step(5, 0.05f);
    EXPECT_EQ(probe->calls, 15);
    world.scene().DestroyImmediate(*probe);
    world.Step(5, 0.05f);
    EXPECT_NEAR(rig.object->transform().position().z, 2.0f, 1e-4f);
    probe = &rig.object->AddComponent<RootMotionProbe>();
    world.Step(5, 0.05f);
    EXPECT_EQ(probe->calls, 5);
    EXPECT_NEAR(rig.object->transform().position().z, 2.0f, 1e-4f);
    // Replaced between two frames (the same number of components, the new one perhaps in the
    // old one's handle slot): the new one is heard.
    world.scene().DestroyImmediate(*probe);
    probe = &rig.object->AddComponent<RootMotionProbe>();
    world.Step(5, 0.05f);
    EXPECT_EQ(probe->calls, 5);
    EXPECT_NEAR(rig.object->transform().position().z, 2.0f, 1e-4f);
}

/// Counts its OnAnimatorMove calls; a base that others extend without overriding it again.
class MoveCounter : public ComponentOf<MoveCounter> {
public:
    static constexpr std::string_view kTypeName = "MoveCounter";
    int calls = 0;
    void OnAnimatorMove() override { ++calls; }
};
/// Hears OnAnimatorMove through its base's override.
class DerivedMoveCounter final : public ComponentOf<DerivedMoveCounter, MoveCounter> {
public:
    static constexpr std::string_view kTypeName = "DerivedMoveCounter";
};
/// Takes over root motion without listening to OnAnimatorMove.
class QuietRootMotionHandler final : public ComponentOf<QuietRootMotionHandler>,
                                     public RootMotionHandler {
public:
    static constexpr std::string_view kTypeName = "QuietRootMotionHandler";
};

// Animators pass over the components whose type keeps the do-nothing OnAnimatorMove; an
// override inherited from a base is heard, and a handler that does not listen still takes over.
TEST(Animator, OnAnimatorMoveReachesEveryOverrideAndQuietHandlersStillTakeOver) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    auto& counter = rig.object->AddComponent<MoveCounter>();
    auto& derived = rig.object->AddComponent<DerivedMoveCounter>();
    EXPECT_TRUE(counter.hearsAnimatorMove());
    EXPECT_TRUE(derived.hearsAnimatorMove());
    EXPECT_FALSE(rig.recorder->hearsAnimatorMove());
    EXPECT_FALSE(rig.animator->hearsAnimatorMove());
    rig.animator->setApplyRootMotion(true);
    rig.animator->SetInteger("state", 1);  // walk: 2 units per second along z
    world.Step(10, 0.05f);
    EXPECT_EQ(counter.calls, 10);
    EXPECT_EQ(derived.calls, 10);
    EXPECT_NEAR(rig.object->transform().position().z, 1.0f, 1e-4f);

    auto& quiet = rig.object->AddComponent<QuietRootMotionHandler>();
    EXPECT_FALSE(quiet.hearsAnimatorMove());
    world.Step(10, 0.05f);
    EXPECT_EQ(counter.calls, 20);
    EXPECT_EQ(derived.calls, 20);
    EXPECT_NEAR(rig.animator->deltaPosition().z, 0.1f, 1e-4f);
    EXPECT_NEAR(rig.object->transform().position().z, 1.0f, 1e-4f);
    quiet.setEnabled(false);  // a disabled handler gives root motion back
    world.Step(10, 0.05f);
    EXPECT_EQ(counter.calls, 30);
    EXPECT_NEAR(rig.object->transform().position().z, 2.0f, 1e-4f);
}

TEST(Animator, InactiveAnimatorsDoNotAdvanceAndResumeWithTheirParameter) {
    AnimationWorld world;
    Rig rig = MakeRig(world);
    rig.object->SetActive(false);
    rig.animator->SetInteger("state", 8);
    world.Step(50, 0.02f);
    EXPECT_EQ(rig.recorder->entries.size(), 0u);
    rig.object->SetActive(true);
    EXPECT_EQ(rig.animator->currentClip()->name(), "kick");
    world.Step(30, 0.02f);
    EXPECT_EQ(rig.recorder->Count("kick_finish"), 1);
}

// What a handler does to other animators during a step takes effect as the step began: one
// disabled is skipped (or, enabled again at once, advanced once in its place), one enabled
// waits for the next step, one destroyed is skipped.
TEST(Animator, AnimatorsSwitchedDuringAStepKeepThatStepsList) {
    for (const bool enableAgain : {false, true}) {
        AnimationWorld world;
        Rig first = MakeRig(world);
        Rig second = MakeRig(world);
        Rig third = MakeRig(world);
        Rig late = MakeRig(world);
        late.animator->setEnabled(false);
        first.recorder->onEvent = [&](const std::string& argument) {
            if (argument != "half")
                return;
            second.animator->setEnabled(false);
            if (enableAgain)
                second.animator->setEnabled(true);
            late.animator->setEnabled(true);
            world.scene().DestroyImmediate(*third.animator);
        };
        world.Step(10, 0.05f);  // the tenth step reaches the event at 0.5 s
        ASSERT_EQ(first.recorder->Count("half"), 1) << enableAgain;
        const float firstTime = first.animator->playbackTime();
        const float secondTime = second.animator->playbackTime();
        EXPECT_EQ(enableAgain, std::memcmp(&firstTime, &secondTime, sizeof firstTime) == 0)
            << enableAgain << ": " << secondTime;
        EXPECT_EQ(late.animator->playbackTime(), 0.0f) << enableAgain;
        world.Step(1, 0.05f);
        EXPECT_EQ(late.animator->playbackTime(), 0.05f) << enableAgain;
        EXPECT_EQ(second.recorder->Count("half"), enableAgain ? 1 : 0);
    }
}

TEST(Animator, MissingChildrenAndClipsAreReportedByName) {
    AnimationWorld world;
    world.WriteJson("Anim/wave", kArmClip);
    world.WriteJson(
        "Anim/broken",
        R"({ "kind": "AnimatorController", "clips": { "0": "Anim/wave", "1": "Anim/none" } })");
    auto* controller = world.app().resources().Load<AnimatorController>("Anim/broken");
    ASSERT_NE(controller, nullptr);
    GameObject& object = world.scene().CreateGameObject("lonely");
    auto& animator = object.AddComponent<Animator>();
    animator.setController(controller);
    EXPECT_GE(world.logs().Count(LogLevel::Warning, "Body/Arm"), 1);
    animator.SetInteger("state", 1);
    const int errors = world.logs().Count(LogLevel::Error, "Anim/none");
    EXPECT_GE(errors, 1);
    animator.SetInteger("state", 0);
    animator.SetInteger("state", 1);  // reported once, not on every request
    world.Step(5, 0.02f);
    EXPECT_EQ(world.logs().Count(LogLevel::Error, "Anim/none"), errors);
    EXPECT_EQ(animator.currentClip()->name(), "wave");
}

}  // namespace
}  // namespace engine
