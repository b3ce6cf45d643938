// Routines: each kind of wait, scaled time, and dropping with the owner.
#include <gmock/gmock.h>

#include "Hook.h"
#include "TestWorld.h"
#include "platform/engine/Time.h"

namespace enginetest {
namespace {

using engine::EndOfFrame;
using engine::NextFrame;
using engine::Routine;
using engine::Seconds;
using engine::SecondsRealtime;
using engine::WaitUntil;
using ::testing::ElementsAre;

// Fixture whose routines run on one active Hook. The members are public because routines reach
// them through a RoutineTest pointer, which C++ would refuse for protected members inside a
// derived test class.
class RoutineTest : public TestWorld {
public:
    // Journal lines carry the frame number they were written in.
    void Note(const std::string& what) {
        journal.push_back(what + "@" + std::to_string(app().frameCount));
    }
    std::vector<std::string> journal;
    int ticks = 0;
    Hook& owner = Create("owner").AddComponent<Hook>();
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
    // This coroutine lambda may capture because the named closure lives until the test ends. The
    // temporaries used elsewhere die with their statement, so they take parameters instead.
    auto routine = [this]() -> Routine {
        Note("begin");
        co_await NextFrame{};
        Note("second");
        co_await NextFrame{};
        Note("third");
    };
    Step(1);
    // Runs the body up to its first wait before returning, hence "begin@1" with no further Step.
    // Each NextFrame then costs one frame.
    owner.StartRoutine(routine());
    Step(3);
    EXPECT_THAT(journal, ElementsAre("begin@1", "second@2", "third@3"));
}

TEST_F(RoutineTest, NextFrameStartedInUpdateResumesAfterTheNextUpdateNotTheSameFrame) {
    owner.onUpdate = [this](Hook& h) {
        Note("update");
        // Starts a single routine, in frame 1 only; otherwise frame 2 would start another.
        if (app().frameCount == 1) {
            h.StartRoutine([](RoutineTest* t) -> Routine {
                co_await NextFrame{};
                t->Note("resumed");
            }(this));
        }
    };
    Step(2);
    // In frame 2 the resumed line follows the update line, so waiting routines continue after the
    // Update pass.
    EXPECT_THAT(journal, ElementsAre("update@1", "update@2", "resumed@2"));
}

TEST_F(RoutineTest, SecondsCountScaledTimeAndTimeScaleZeroFreezesThem) {
    owner.StartRoutine([](RoutineTest* t) -> Routine {
        co_await Seconds{0.5f};
        t->Note("scaled");
    }(this));
    owner.StartRoutine([](RoutineTest* t) -> Routine {
        co_await SecondsRealtime{0.5f};
        t->Note("realtime");
    }(this));
    // Set before any frame has run, so the scaled wait makes no progress during the 60 frames that
    // follow.
    engine::Time::setTimeScale(0);
    Step(60);
    // Half a second at 60 frames per second is 30 frames, and real time ignores the zero scale.
    EXPECT_THAT(journal, ElementsAre("realtime@30"));
    engine::Time::setTimeScale(2);
    Step(15);  // 15 frames at double speed are half a second of game time
    // Frozen through frame 60, the scaled wait needs 15 frames at 2/60 s each, which ends it in
    // frame 75.
    EXPECT_THAT(journal, ElementsAre("realtime@30", "scaled@75"));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    owner.onLateUpdate = [this](Hook&) { Note("late"); };
    owner.onUpdate = [this](Hook& h) {
        // Only frame 1 starts a routine, so the "end" lines come from one alone.
        if (app().frameCount != 1)
            return;
        h.StartRoutine([](RoutineTest* t) -> Routine {
            co_await EndOfFrame{};
            t->Note("end");
            co_await EndOfFrame{};  // waits for the next frame's end, not this one again
            t->Note("end2");
        }(this));
    };
    Step(2);
    EXPECT_THAT(journal, ElementsAre("late@1", "end@1", "late@2", "end2@2"));
}

TEST_F(RoutineTest, WaitUntilResumesInTheFirstFrameTheConditionHolds) {
    bool open = false;
    // Coroutine lambdas take their state as parameters: captures would die with the lambda.
    owner.StartRoutine([](RoutineTest* t, const bool* isOpen) -> Routine {
        co_await WaitUntil{[isOpen] { return *isOpen; }};
        t->Note("open");
        co_await WaitUntil{[] { return true; }};  // already true: no wait at all
        t->Note("again");
    }(this, &open));
    Step(5);
    // Changed between frames 5 and 6, so frame 6 is the first to find the condition true. The
    // second wait adds no frame, and both lines carry 6.
    open = true;
    Step(2);
    EXPECT_THAT(journal, ElementsAre("open@6", "again@6"));
}

TEST_F(RoutineTest, DroppedWhenTheOwnerIsDestroyedDisabledOrItsObjectDeactivated) {
    // One way to end a hook's routines. Every case runs through the same loop below with a fresh
    // hook.
    struct Case {
        const char* name;
        std::function<void(RoutineTest&, Hook&)> stop;
    };
    const Case cases[] = {
        {"destroy", [](RoutineTest& t, Hook& h) { t.scene().Destroy(h.gameObject()); }},
        {"destroy component", [](RoutineTest& t, Hook& h) { t.scene().Destroy(h); }},
        {"disable", [](RoutineTest&, Hook& h) { h.setEnabled(false); }},
        {"deactivate", [](RoutineTest&, Hook& h) { h.gameObject().SetActive(false); }},
        {"deactivate parent",
         [](RoutineTest& t, Hook& h) {
             // Here the hook's own object keeps its active flag; only the hierarchy above it turns
             // inactive, and that alone must drop the routine.
             engine::GameObject& parent = t.Create("parent");
             h.transform().SetParent(&parent.transform());
             parent.SetActive(false);
         }},
        {"stop all", [](RoutineTest&, Hook& h) { h.StopAllRoutines(); }},
    };
    for (const Case& c : cases) {
        Hook& hook = Create(c.name).AddComponent<Hook>();
        int count = 0;
        bool frameDestroyed = false;
        // Reports the end of the coroutine frame. The routine loops forever, so this local is
        // destroyed only when the suspended frame itself is.
        struct Flag {
            bool* flag;
            ~Flag() { *flag = true; }
        };
        hook.StartRoutine([](int& n, bool& destroyed) -> Routine {
            Flag flag{&destroyed};
            for (;;) {
                ++n;
                co_await NextFrame{};
            }
        }(count, frameDestroyed));
        engine::Ref<Hook> ref(hook);
        Step(2);
        c.stop(*this, hook);
        // Destroy takes effect at the end of a frame, so the routine may still advance here. The
        // count is therefore read only after this Step.
        Step(1);
        const int stoppedAt = count;
        // Empty in the two destroy cases, where nothing is left to switch back on.
        if (Hook* h = ref.get()) {  // coming back does not bring the routine back
            h->setEnabled(true);
            h->gameObject().SetActive(true);
        }
        Step(3);
        EXPECT_EQ(count, stoppedAt) << c.name;
        EXPECT_TRUE(frameDestroyed) << c.name << ": the coroutine frame is freed";
    }
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatRoutine) {
    int a = 0;
    int b = 0;
    // Captures nothing and counts through a reference, so the two routines made from it share no
    // state.
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    const engine::RoutineHandle first = owner.StartRoutine(counter(a));
    owner.StartRoutine(counter(b));
    Step(2);
    owner.StopRoutine(first);
    Step(2);
    // Each count is 1 from the start plus one per frame: the stopped routine got 2 frames (1 + 2 =
    // 3), the other 4 (1 + 4 = 5).
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnObject) {
    engine::Ref<engine::GameObject> object(owner.gameObject());
    owner.StartRoutine([](engine::Scene& s, Hook& self, int& after) -> Routine {
        co_await NextFrame{};
        // Destroys the owner while its routine is running. From here "self" dangles, so the next
        // line touches only the fixture's counter.
        s.DestroyImmediate(self.gameObject());
        ++after;  // the frame lives on until the routine suspends or ends
    }(scene(), owner, ticks));
    Step(2);
    EXPECT_FALSE(object);
    EXPECT_EQ(ticks, 1);
}

TEST_F(RoutineTest, StartingOnAnInactiveComponentIsRefusedWithAMessage) {
    owner.setEnabled(false);
    bool ran = false;
    // Handle 0 means that nothing was started. The body does not run when the coroutine is
    // created, so a refused routine leaves "ran" false.
    EXPECT_EQ(owner.StartRoutine([](bool& r) -> Routine {
        r = true;
        co_return;
    }(ran)),
              0u);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log().Contains("is inactive or disabled"));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALoggedError) {
    owner.StartRoutine([]() -> Routine {
        co_await NextFrame{};
        // Thrown while a frame resumes the routine. It must be caught and logged there, since
        // escaping from Step would fail the test.
        throw std::runtime_error("boom");
    }());
    Step(3);
    EXPECT_TRUE(log().Contains("boom"));
}

}  // namespace
}  // namespace enginetest
