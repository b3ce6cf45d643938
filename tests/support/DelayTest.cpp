// Delayed calls: scaled game time, cancellation with their component, and the zero delay that
// still waits for the current frame's work to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/DelayExtensions.h"

namespace racer::test {
namespace {

/// Starts a zero delay in its Update of frame `startFrame` and notes what happened when.
class ZeroDelayer final : public engine::ComponentOf<ZeroDelayer> {
public:
    static constexpr std::string_view kTypeName = "ZeroDelayer";
    std::vector<std::string>* log = nullptr;
    // The default matches no frame, so a ZeroDelayer that a test uses only as an owner returns
    // early from Update and never touches its null log.
    long long startFrame = -1;  // never, unless a test sets it
    void Update() override {
        if (engine::Time::frameCount() != startFrame)
            return;
        // The callback reads frameCount when it runs, not when it is scheduled, so the log entry
        // names the frame in which the call really happened.
        DelayExtensions::Delay(*this, 0, [this] {
            log->push_back("call@" + std::to_string(engine::Time::frameCount()));
        });
        // Written after Delay has returned. A Delay that ran a zero delay on the spot would put
        // the call entry ahead of this one and change the order the test compares.
        log->push_back("update@" + std::to_string(engine::Time::frameCount()));
    }
    void LateUpdate() override {
        if (engine::Time::frameCount() == startFrame)
            log->push_back("late@" + std::to_string(startFrame));
    }
};

class DelayTest : public ::testing::Test {
protected:
    // Each call creates a new object, although the name repeats, so a test can ask for several
    // owners and treat them independently.
    engine::Component& Owner() {
        return world.scene()
            .CreateGameObject("owner")
            .AddComponent<ZeroDelayer>();  // any component
    }
    CoreWorld world;
    int calls = 0;
};

TEST_F(DelayTest, CallsOnceAfterTheGameTime) {
    engine::Component& owner = Owner();
    DelayExtensions::Delay(owner, 2, [this] { ++calls; });
    // The two steps bracket the delay: 1.9 s is short of 2 s, and 1.9 + 0.15 = 2.05 s is past it.
    // The later 3 s would reveal a call that repeats.
    world.StepSeconds(1.9f);
    EXPECT_EQ(calls, 0);
    world.StepSeconds(0.15f);
    EXPECT_EQ(calls, 1);
    world.StepSeconds(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, FiresInTheFirstFrameThatReachesItsTime) {
    engine::Component& owner = Owner();
    long long calledAt = -1;
    const long long start = world.app().frameCount;
    DelayExtensions::Delay(owner, 1.5f, [&] { calledAt = world.app().frameCount; });
    // 89 frames of 1/60 s make about 1.483 s, still below 1.5 s; the single step after them
    // reaches it.
    world.Step(89);
    EXPECT_EQ(calledAt, -1);
    world.Step();
    EXPECT_EQ(calledAt, start + 90);  // 90 frames of 1/60 s
}

TEST_F(DelayTest, DestroyingOrDeactivatingTheOwnerCancelsTheCall) {
    engine::Component& destroyed = Owner();
    engine::Component& deactivated = Owner();
    engine::Component& disabled = Owner();
    for (engine::Component* owner : {&destroyed, &deactivated, &disabled}) {
        DelayExtensions::Delay(*owner, 2, [this] { ++calls; });
    }
    // One second is half of the delay, so all three calls are still pending when their owners are
    // destroyed, deactivated and disabled.
    world.StepSeconds(1);
    world.scene().Destroy(destroyed.gameObject());
    deactivated.gameObject().SetActive(false);
    disabled.setEnabled(false);
    world.StepSeconds(2);
    // The due time has passed by now. Switching the owners on again and waiting another 2 s tells
    // a cancelled call from one that was only paused, which would still raise the count.
    deactivated.gameObject().SetActive(true);
    disabled.setEnabled(true);
    world.StepSeconds(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(DelayTest, StandsStillWhileTimeScaleIsZero) {
    engine::Component& owner = Owner();
    DelayExtensions::Delay(owner, 1, [this] { ++calls; });
    engine::Time::setTimeScale(0);
    // 300 frames would be 5 s at normal scale, five times the delay, so a delay counting unscaled
    // time would fire here.
    world.Step(300);
    EXPECT_EQ(calls, 0);
    engine::Time::setTimeScale(1);
    world.StepSeconds(1.05f);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, ZeroDelayRunsAfterTheFramesWork) {
    std::vector<std::string> log;
    auto& delayer = world.scene().CreateGameObject("delayer").AddComponent<ZeroDelayer>();
    delayer.log = &log;
    // The frame is set ahead of the current one so that the log pointer and the frame number are
    // in place before Update reaches it.
    delayer.startFrame = world.app().frameCount + 1;
    world.Step(3);
    const std::string f = std::to_string(delayer.startFrame);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "update@" + f);
    EXPECT_EQ(log[1], "late@" + f);
    EXPECT_EQ(log[2], "call@" + std::to_string(delayer.startFrame + 1));
}

TEST_F(DelayTest, CallbackMayDestroyItsOwnObjectAtOnce) {
    engine::Component& owner = Owner();
    // The callback holds its own copy of this reference, and both copies can be tested after the
    // object is gone, which a plain pointer would not allow.
    engine::Ref<engine::GameObject> object(owner.gameObject());
    DelayExtensions::Delay(owner, 0.5f, [this, object] {
        ++calls;
        if (object)
            object->scene().DestroyImmediate(*object);
    });
    world.StepSeconds(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(object);
}

}  // namespace
}  // namespace racer::test
