// An animator owes its pose and writes it when a transform is read. These tests hold that
// against posing at every step: a twin hierarchy without an animator is posed after every frame
// through the public setters, curve by curve in the clip's order (what the animator did before),
// and every read of the animated hierarchy must give the twin's values bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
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

// Two clips on the same bones with different bindings, smooth and linear curves, a constant
// curve, a curve with keys at one time, rotations that pass -0 and end on it, and an event.
constexpr const char* kWaveClip = R"({
  "kind": "AnimationClip", "name": "wave", "length": 1.3, "loop": true,
  "curves": [
    { "path": "Body", "property": "localScale", "interpolation": "smooth",
      "keys": [ { "time": 0, "value": [1, 1, 1] }, { "time": 0.7, "value": [1.5, 2, 1] }, { "time": 1.3, "value": [1, 1, 1] } ] },
    { "path": "Body/Arm", "property": "localPosition",
      "keys": [ { "time": 0, "value": [0.5, 0, 0] }, { "time": 0.4, "value": [0.5, 0.3, 0] }, { "time": 0.4, "value": [0.6, 0.3, 0] }, { "time": 1.3, "value": [0.5, 0, 0] } ] },
    { "path": "Body/Arm", "property": "localRotation", "interpolation": "smooth",
      "keys": [ { "time": 0, "value": [-0.0, 10, -30] }, { "time": 0.5, "value": [40, -20, 60] }, { "time": 0.9, "value": [5, 0, 0] }, { "time": 1.3, "value": [-0.0, 10, -30] } ] },
    { "path": "Body/Arm/Hand", "property": "localRotation",
      "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.2, "value": [0, 90, 0] }, { "time": 0.6, "value": [30, 45, 10] }, { "time": 1.3, "value": [0, 0, 0] } ] },
    { "path": "Body/Leg", "property": "localRotation", "keys": [ { "time": 0, "value": [15, 0, 5] } ] },
    { "path": "", "property": "localRotation", "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1.3, "value": [0, 30, 0] } ] } ],
  "events": [ { "time": 0.45, "function": "OnAnimationEvent", "stringParameter": "wave" } ]
})";
constexpr const char* kTurnClip = R"({
  "kind": "AnimationClip", "name": "turn", "length": 0.9, "loop": false,
  "curves": [
    { "path": "Body/Leg", "property": "localRotation", "interpolation": "smooth",
      "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.45, "value": [-60, 20, 0] }, { "time": 0.9, "value": [10, 0, 0] } ] },
    { "path": "Body/Arm", "property": "localScale",
      "keys": [ { "time": 0, "value": [1, 1, 1] }, { "time": 0.9, "value": [0.5, 2, 1] } ] },
    { "path": "Body/Arm/Hand", "property": "localRotation",
      "keys": [ { "time": 0, "value": [0, 10, -30] }, { "time": 0.5, "value": [-0.0, 10, -30] } ] },
    { "path": "Body", "property": "localPosition",
      "keys": [ { "time": 0, "value": [0, 1, 0] }, { "time": 0.9, "value": [0, 1.2, 0.4] } ] } ]
})";
constexpr const char* kController = R"({
  "kind": "AnimatorController", "parameter": "state", "defaultClip": "Anim/wave",
  "clips": { "0": "Anim/wave", "1": "Anim/turn" }
})";

/// Records the hand's local rotation whenever an event arrives: handlers see this step's pose.
class PoseAtEvent final : public ComponentOf<PoseAtEvent> {
public:
    static constexpr std::string_view kTypeName = "PoseAtEvent";
    std::vector<Quaternion> seen;
    bool ReceiveMessage(std::string_view message, const MessageValue& value) override {
        (void)message;
        (void)value;
        seen.push_back(transform().Find("Body/Arm/Hand")->localRotation());
        return true;
    }
};

/// model / Body / {Arm / Hand / Tip, Leg}, placed off the origin and turned.
GameObject& MakeModel(Scene& scene, const std::string& name) {
    GameObject& model = scene.CreateGameObject(name);
    model.transform().setPosition(Vector3(3, 0, -2));
    model.transform().setEulerAngles(Vector3(0, 35, 0));
    GameObject& body = scene.CreateGameObject("Body", &model.transform());
    body.transform().setLocalPosition(Vector3(0, 1, 0));
    GameObject& arm = scene.CreateGameObject("Arm", &body.transform());
    GameObject& hand = scene.CreateGameObject("Hand", &arm.transform());
    hand.transform().setLocalPosition(Vector3(0.4f, 0, 0));
    GameObject& tip = scene.CreateGameObject("Tip", &hand.transform());
    tip.transform().setLocalPosition(Vector3(0.1f, 0.05f, 0));
    GameObject& leg = scene.CreateGameObject("Leg", &body.transform());
    leg.transform().setLocalPosition(Vector3(0, -0.5f, 0));
    return model;
}

/// What posing at every step wrote: each curve in the clip's order, through the setters.
void PoseEagerly(const AnimationClip& clip, float playbackTime, Transform& root) {
    const float t = clip.loop ? playbackTime - std::floor(playbackTime / clip.length) * clip.length
                              : playbackTime;
    for (const AnimationCurve& curve : clip.curves) {
        if (curve.path.empty() && curve.property == CurveProperty::LocalPosition)
            continue;
        Transform* target = curve.path.empty() ? &root : root.Find(curve.path);
        if (target == nullptr)
            continue;
        const Vector3 value = curve.Evaluate(t);
        switch (curve.property) {
            case CurveProperty::LocalPosition:
                target->setLocalPosition(value);
                break;
            case CurveProperty::LocalRotation:
                target->setLocalEulerAngles(value);
                break;
            case CurveProperty::LocalScale:
                target->setLocalScale(value);
                break;
        }
    }
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// Every placement read of both trees, walked side by side, is the same bit for bit.
void ExpectSamePlacement(const Transform& lazy, const Transform& twin, const std::string& where) {
    const std::string at = where + " at " + lazy.name();
    EXPECT_TRUE(SameBits(lazy.localPosition(), twin.localPosition())) << at;
    EXPECT_TRUE(SameBits(lazy.localRotation(), twin.localRotation())) << at;
    EXPECT_TRUE(SameBits(lazy.localScale(), twin.localScale())) << at;
    EXPECT_TRUE(SameBits(lazy.position(), twin.position())) << at;
    EXPECT_TRUE(SameBits(lazy.rotation(), twin.rotation())) << at;
    EXPECT_TRUE(SameBits(lazy.localToWorldMatrix(), twin.localToWorldMatrix())) << at;
    ASSERT_EQ(lazy.childCount(), twin.childCount()) << at;
    for (int i = 0; i < lazy.childCount(); ++i)
        ExpectSamePlacement(lazy.GetChild(i), twin.GetChild(i), where);
}

/// The first read after a stretch without reads, by one of the ways in: its value must be the
/// twin's before anything else looks.
struct ReadPath {
    const char* name;
    std::function<std::vector<float>(Transform& model)> read;
};

std::vector<float> Floats(const Vector3& v) {
    return {v.x, v.y, v.z};
}
std::vector<float> Floats(const Quaternion& q) {
    return {q.w, q.x, q.y, q.z};
}
std::vector<float> Floats(const Matrix4& m) {
    std::vector<float> out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            out.push_back(m[c][r]);
    }
    return out;
}

std::vector<ReadPath> ReadPaths() {
    const auto at = [](Transform& model, const char* path) -> Transform& {
        return *model.Find(path);
    };
    return {
        {"local rotation", [=](Transform& m) { return Floats(at(m, "Body/Arm").localRotation()); }},
        {"local position", [=](Transform& m) { return Floats(at(m, "Body/Arm").localPosition()); }},
        {"local scale", [=](Transform& m) { return Floats(at(m, "Body").localScale()); }},
        {"local euler angles",
         [=](Transform& m) {
             const Vector3 e = at(m, "Body/Arm/Hand").localEulerAngles();
             return Floats(e);
         }},
        {"a descendant's world position",
         [=](Transform& m) {
             const Vector3 p = at(m, "Body/Arm/Hand/Tip").position();
             return Floats(p);
         }},
        {"a descendant's world matrix",
         [=](Transform& m) {
             const Matrix4 w = at(m, "Body/Arm/Hand/Tip").localToWorldMatrix();
             return Floats(w);
         }},
        {"world rotation",
         [=](Transform& m) {
             const Quaternion q = at(m, "Body/Leg").rotation();
             return Floats(q);
         }},
        {"lossy scale",
         [=](Transform& m) {
             const Vector3 s = at(m, "Body/Arm/Hand").lossyScale();
             return Floats(s);
         }},
        {"inverse transform point",
         [=](Transform& m) {
             const Vector3 p = at(m, "Body/Arm").InverseTransformPoint(Vector3(1, 2, 3));
             return Floats(p);
         }},
        {"the world matrix stamp, then the matrix",
         [=](Transform& m) {
             Transform& tip = at(m, "Body/Arm/Hand/Tip");
             (void)tip.worldMatrixStamp();
             const Matrix4 w = tip.localToWorldMatrix();
             return Floats(w);
         }},
        {"forward",
         [=](Transform& m) {
             const Vector3 f = at(m, "Body/Arm/Hand").forward();
             return Floats(f);
         }},
    };
}

class LazyPose : public ::testing::Test {
protected:
    void SetUp() override {
        world.WriteJson("Anim/wave", kWaveClip);
        world.WriteJson("Anim/turn", kTurnClip);
        world.WriteJson("Anim/ctrl", kController);
        lazy = &MakeModel(world.scene(), "lazy");
        twin = &MakeModel(world.scene(), "twin");
        events = &lazy->AddComponent<PoseAtEvent>();
        animator = &lazy->AddComponent<Animator>();
        animator->setController(world.app().resources().Load<AnimatorController>("Anim/ctrl"));
        ASSERT_NE(animator->currentClip(), nullptr);
    }

    /// One frame; the twin is posed as the animator posed at every step: when it advanced
    /// (running, or a clip that just started).
    void Step(float dt) {
        const bool fresh = animator->currentClip() != lastClip_ || animator->playbackTime() == 0;
        const bool running = animator->isActiveAndEnabled() && (animator->speed() > 0 || fresh);
        world.Step(1, dt);
        if (running && animator->currentClip() != nullptr)
            PoseEagerly(*animator->currentClip(), animator->playbackTime(), twin->transform());
        lastClip_ = animator->currentClip();
    }

    AnimationWorld world;
    GameObject* lazy = nullptr;
    GameObject* twin = nullptr;
    Animator* animator = nullptr;
    PoseAtEvent* events = nullptr;

private:
    const AnimationClip* lastClip_ = nullptr;
};

TEST_F(LazyPose, EveryReadPathSeesThePoseOfTheLastStepThroughStateSpeedAndActivityChanges) {
    const std::vector<ReadPath> paths = ReadPaths();
    const float dts[] = {0.013f, 0.02f, 0.031f, 0.0166667f};
    int read = 0;
    for (int frame = 0; frame < 150; ++frame) {
        switch (frame) {
            case 9:
                animator->setSpeed(0.5f);
                break;
            case 21:
                animator->SetInteger("state", 1);
                break;  // one-shot clip, other bones
            case 30:
                animator->setSpeed(0);
                break;  // frozen: no pose written
            case 34:
                animator->setSpeed(2);
                break;
            case 55:
                animator->SetInteger("state", 0);
                break;  // back: bindings change again
            case 70:
                lazy->SetActive(false);
                break;  // stops owing its pose
            case 76:
                lazy->SetActive(true);
                break;
            case 95:
                animator->setEnabled(false);
                break;
            case 99:
                animator->setEnabled(true);
                break;
            default:
                break;
        }
        Step(dts[frame % 4]);
        if (frame % 3 != 2)
            continue;  // unread stretches of two frames
        const ReadPath& path = paths[std::size_t(read++) % paths.size()];
        const std::string where = "frame " + std::to_string(frame) + ", first read: " + path.name;
        EXPECT_EQ(path.read(lazy->transform()), path.read(twin->transform())) << where;
        ExpectSamePlacement(lazy->transform(), twin->transform(), where);
    }
    // Events came in the clip's frames, and their handlers saw that step's pose.
    EXPECT_GE(events->seen.size(), 3u);
}

// A looping clip's time is the playback time less its whole cycles: steps of exactly a cycle
// (playback times a rounding off a cycle's end, either side), of half a cycle, one that leaps
// past 2^24 cycles (where a cycle and the next one are the same float) and steps too short to
// move the time there.
TEST_F(LazyPose, LoopingClipTimesAreThoseOfTheirCyclesAtEveryCycleEnd) {
    const float length = animator->currentClip()->length;
    const float dts[] = {length, length, 0.5f * length, length,        0.013f, length * 3,
                         3.0e7f, length, 0.0166667f,    0.5f * length, 1.0e3f, length};
    for (int round = 0; round < 2; ++round) {
        for (const float dt : dts) {
            Step(dt);
            const std::string where = "round " + std::to_string(round) + ", after " +
                                      std::to_string(dt) + " s at " +
                                      std::to_string(animator->playbackTime());
            ExpectSamePlacement(lazy->transform(), twin->transform(), where);
        }
    }
}

TEST_F(LazyPose, AnEventHandlerReadsThePoseOfItsOwnStep) {
    for (int frame = 0; frame < 60; ++frame) {
        const std::size_t before = events->seen.size();
        Step(0.02f);
        if (events->seen.size() > before) {
            EXPECT_TRUE(SameBits(events->seen.back(),
                                 twin->transform().Find("Body/Arm/Hand")->localRotation()))
                << "frame " << frame;
        }
    }
    EXPECT_EQ(events->seen.size(), 1u);  // 1.2 s of a 1.3 s clip whose event is at 0.45 s
}

TEST_F(LazyPose, WritesToAnOwedBoneAreOrderedAsBeforeAndCopiesTakeThePose) {
    Step(0.02f);
    Step(0.02f);
    // Game code writes a bone between steps: the write wins until the next step poses again,
    // and the parts of the bone it did not write keep the last step's pose.
    Transform& arm = *lazy->transform().Find("Body/Arm");
    Transform& twinArm = *twin->transform().Find("Body/Arm");
    for (Transform* t : {&arm, &twinArm}) {
        t->Rotate(Vector3(0, 0, 10));
        t->setLocalPosition(Vector3(9, 9, 9));
    }
    ExpectSamePlacement(lazy->transform(), twin->transform(), "after the writes");
    Step(0.02f);
    Step(0.02f);
    for (Transform* t : {&arm, &twinArm})
        t->setPosition(
            Vector3(1, 2, 3));  // a world write: the bone and its parents are posed first
    ExpectSamePlacement(lazy->transform(), twin->transform(), "after the world write");
    Step(0.02f);
    ExpectSamePlacement(lazy->transform(), twin->transform(), "after the next step");

    // A copy made while the pose is owed copies the pose: it is the twin's copy.
    Step(0.02f);
    GameObject& copy = world.scene().Instantiate(*lazy);
    GameObject& twinCopy = world.scene().Instantiate(*twin);
    ExpectSamePlacement(copy.transform(), twinCopy.transform(), "copy");

    // Reparenting a bone keeps its world placement, worked out from the owed pose.
    Step(0.02f);
    lazy->transform().Find("Body/Arm/Hand")->SetParent(nullptr);
    twin->transform().Find("Body/Arm/Hand")->SetParent(nullptr);
    const Transform* hand = nullptr;
    const Transform* twinHand = nullptr;
    for (Transform* root : world.scene().RootTransforms()) {
        if (root->name() == "Hand")
            (hand == nullptr ? hand : twinHand) = root;
    }
    ASSERT_NE(twinHand, nullptr);
    ExpectSamePlacement(*hand, *twinHand, "reparented");
}

TEST_F(LazyPose, StampsMoveAtEachStepAsWritingTheBonesMovedThem) {
    Transform& arm = *lazy->transform().Find("Body/Arm");
    Transform& tip = *lazy->transform().Find("Body/Arm/Hand/Tip");
    Transform& leg = *lazy->transform().Find("Body/Leg");  // a constant curve: written anyway
    Step(0.02f);
    std::uint64_t stamp = tip.worldMatrixStamp();
    for (int i = 0; i < 5; ++i) {
        const std::uint64_t clock = Transform::placementClock();
        const std::uint64_t epoch = Transform::AdvanceChangeEpoch();
        Step(0.02f);
        // Seen moved before anything is read, as the written bones were.
        EXPECT_GT(arm.placementVersion(), clock);
        EXPECT_GT(leg.placementVersion(), clock);
        EXPECT_GE(lazy->transform().subtreeChangeEpoch(), epoch);
        const std::uint64_t now = tip.worldMatrixStamp();
        EXPECT_NE(now, stamp);
        EXPECT_EQ(tip.worldMatrixStamp(), now);  // reading posed it: no further change
        stamp = now;
    }
    // A frozen animator writes nothing: nothing looks moved.
    animator->setSpeed(0);
    const std::uint64_t clock = Transform::placementClock();
    Step(0.02f);
    EXPECT_LE(arm.placementVersion(), clock);
    EXPECT_EQ(tip.worldMatrixStamp(), stamp);
    ExpectSamePlacement(lazy->transform(), twin->transform(), "frozen");
}

// The stamps writing each curve took, exactly: one placement change per curve on a live bone,
// in the bones' order (each bone's version the count at its last curve), the bones and all
// above them stamped with the step's epoch and nothing else, and a read keeping what it read.
// Bones owed from the step before, owed again after a read, moved under another parent and
// gone (while owed, and after a read) all count alike.
TEST_F(LazyPose, EachStepCountsOneChangePerCurveAndStampsOnlyTheChainsAboveTheBones) {
    Transform& model = lazy->transform();
    Transform& body = *model.Find("Body");
    Transform& arm = *model.Find("Body/Arm");
    Transform& hand = *model.Find("Body/Arm/Hand");
    Transform& leg = *model.Find("Body/Leg");
    Transform& still = world.scene().CreateGameObject("still", &model).transform();
    Transform& stand = world.scene().CreateGameObject("stand").transform();
    // The wave clip's curves per bone (the object's own turn included).
    std::map<Transform*, std::uint64_t> curves = {
        {&model, 1}, {&body, 1}, {&arm, 2}, {&hand, 1}, {&leg, 1}};
    const auto expectStep = [&](const std::string& where, bool readAfter) {
        const std::uint64_t clock = Transform::placementClock();
        const std::uint64_t epoch = Transform::AdvanceChangeEpoch();
        world.Step(1, 0.02f);
        std::vector<Transform*> bones;
        std::uint64_t total = 0;
        for (const auto& [bone, count] : curves) {
            bones.push_back(bone);
            total += count;
        }
        EXPECT_EQ(Transform::placementClock(), clock + total) << where;
        std::sort(bones.begin(), bones.end(), [](const Transform* a, const Transform* b) {
            return a->handleIndex() < b->handleIndex();
        });
        std::uint64_t counted = clock;
        for (const Transform* bone : bones) {
            counted += curves[const_cast<Transform*>(bone)];
            EXPECT_EQ(bone->placementVersion(), counted) << where << ": " << bone->name();
            for (const Transform* t = bone; t != nullptr; t = t->parent())
                EXPECT_GE(t->subtreeChangeEpoch(), epoch) << where << ": " << t->name();
        }
        EXPECT_LT(still.subtreeChangeEpoch(), epoch) << where;
        EXPECT_LT(twin->transform().subtreeChangeEpoch(), epoch) << where;
        if (!readAfter)
            return;
        for (const Transform* bone : bones) {
            const std::uint64_t version = bone->placementVersion();
            const std::uint64_t stamped = bone->subtreeChangeEpoch();
            (void)bone->localRotation();
            EXPECT_EQ(bone->placementVersion(), version) << where << ": " << bone->name();
            EXPECT_EQ(bone->subtreeChangeEpoch(), stamped) << where << ": " << bone->name();
        }
    };
    world.Step(1, 0.02f);
    expectStep("owed", false);
    expectStep("owed from the step before, then read", true);
    expectStep("owed again after the read", false);
    leg.SetParent(&stand);
    expectStep("the leg under the stand", false);
    EXPECT_EQ(stand.subtreeChangeEpoch(), leg.subtreeChangeEpoch());
    world.scene().DestroyImmediate(hand.gameObject());  // owed
    curves.erase(&hand);
    expectStep("the hand gone", true);
    world.scene().DestroyImmediate(leg.gameObject());  // read just now
    curves.erase(&leg);
    expectStep("the leg gone", false);
    expectStep("the leg gone, again", false);
}

TEST_F(LazyPose, DestroyedAnimatorsBonesAndClipsLeaveTheLastPose) {
    for (int i = 0; i < 7; ++i)
        Step(0.03f);
    // A destroyed bone: the others go on.
    world.scene().DestroyImmediate(lazy->transform().Find("Body/Arm/Hand")->gameObject());
    world.scene().DestroyImmediate(twin->transform().Find("Body/Arm/Hand")->gameObject());
    for (int i = 0; i < 4; ++i)
        Step(0.03f);
    ExpectSamePlacement(lazy->transform(), twin->transform(), "without the hand");
    Step(0.03f);
    // The animator goes while it owes its pose: the pose of its last step stays.
    world.scene().DestroyImmediate(*animator);
    animator = nullptr;
    world.Step(3, 0.03f);
    ExpectSamePlacement(lazy->transform(), twin->transform(), "without the animator");
}

TEST(LazyPoseClip, AClipThatGoesAwayFirstWritesThePoseItOwes) {
    AnimationWorld world;
    world.WriteJson("Anim/wave", kWaveClip);
    auto* loaded = world.app().resources().Load<AnimationClip>("Anim/wave");
    ASSERT_NE(loaded, nullptr);
    // A clip made by code, replaced under its path while an animator plays it.
    auto made = std::make_unique<AnimationClip>("made");
    made->length = loaded->length;
    made->loop = loaded->loop;
    made->curves = loaded->curves;
    world.app().resources().Add("Anim/made", std::move(made));
    GameObject& lazy = MakeModel(world.scene(), "lazy");
    GameObject& twin = MakeModel(world.scene(), "twin");
    auto& animator = lazy.AddComponent<Animator>();
    animator.Play("Anim/made");
    world.Step(9, 0.025f);
    const float time = animator.playbackTime();
    world.app().resources().Add("Anim/made", std::make_unique<AnimationClip>("other"));
    EXPECT_EQ(animator.currentClip(), nullptr);
    world.Step(2, 0.025f);
    PoseEagerly(*loaded, time, twin.transform());
    ExpectSamePlacement(lazy.transform(), twin.transform(), "after the clip went");
}

TEST(LazyPoseNested, TwoAnimatorsOnOneBoneWriteInTheirOrder) {
    AnimationWorld world;
    world.WriteJson("Anim/wave", kWaveClip);
    // The inner animator turns the arm too (and only turns it): its rotation wins, the outer
    // one's position stays.
    world.WriteJson("Anim/inner", R"({
      "kind": "AnimationClip", "length": 0.8, "loop": true,
      "curves": [ { "path": "Arm", "property": "localRotation",
        "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.8, "value": [90, 0, 0] } ] } ] })");
    auto* outerClip = world.app().resources().Load<AnimationClip>("Anim/wave");
    auto* innerClip = world.app().resources().Load<AnimationClip>("Anim/inner");
    GameObject& lazy = MakeModel(world.scene(), "lazy");
    GameObject& twin = MakeModel(world.scene(), "twin");
    auto& outer = lazy.AddComponent<Animator>();
    outer.Play("Anim/wave");
    auto& inner = lazy.transform().Find("Body")->gameObject().AddComponent<Animator>();
    inner.Play("Anim/inner");
    for (int frame = 0; frame < 40; ++frame) {
        world.Step(1, 0.021f);
        PoseEagerly(*outerClip, outer.playbackTime(), twin.transform());
        PoseEagerly(*innerClip, inner.playbackTime(), *twin.transform().Find("Body"));
        if (frame % 4 == 3) {
            ExpectSamePlacement(lazy.transform(), twin.transform(),
                                "frame " + std::to_string(frame));
        }
    }
}

}  // namespace
}  // namespace engine
