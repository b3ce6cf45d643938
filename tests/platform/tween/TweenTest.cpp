/*
 * Checks single tweens: how they change values over time, how they end and when the engine lets go
 * of them. The tests start tweens through Tweens, step the world and compare the result with one
 * worked out from the ease and the elapsed time. A tween ends by reaching its end, by a kill with
 * or without completion, or by losing its target, and completion counters tell these apart.
 * Callbacks capture locals of the test by reference, so those must still exist whenever a step or
 * a kill runs them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TweenWorld.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"

namespace engine {
namespace {

using testing::TweenWorld;

// Compares axis by axis, so a failure names the axis, but it is reported at a line in here and not
// at the caller's.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Tween, MovesWithTheDefaultOutQuadEaseAndCompletesOnceAtItsEnd) {
    TweenWorld world;
    Transform& t = world.Create("mover").transform();
    int completed = 0;
    Tween tween = Tweens::Move(t, Vector3(4, 0, 0), 1.0f).OnComplete([&] { ++completed; });
    world.StepSeconds(0.5f);
    ExpectNear(t.position(), Vector3(3, 0, 0));  // OutQuad(0.5) = 0.75
    EXPECT_TRUE(tween.IsActive());
    // Stops one 0.02 s step short of the end, at 0.98 s.
    world.StepSeconds(0.48f);
    EXPECT_EQ(completed, 0);
    world.Step();
    EXPECT_EQ(completed, 1);
    ExpectNear(t.position(), Vector3(4, 0, 0));
    EXPECT_FALSE(tween.IsActive());
    world.StepSeconds(1);
    EXPECT_EQ(completed, 1);
    // A finished handle stays safe to use.
    tween.Kill(true);
    // Changing a finished tween must not bring it back: the count stays 1 and the engine has no
    // active tween.
    tween.SetEase(Ease::InBack).SetLoops(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(world.scene().System<TweenEngine>().activeCount(), 0u);
}

TEST(Tween, PlainKillStopsWhereItIsWithoutCompletion) {
    TweenWorld world;
    Transform& t = world.Create("mover").transform();
    int completed = 0;
    Tween tween =
        Tweens::LocalMove(t, Vector3(0, 10, 0), 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            ++completed;
        });
    // Leaves the object at 10 * 0.3 = 3, which is where the plain kill has to keep it.
    world.StepSeconds(0.3f);
    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
    world.StepSeconds(1);
    EXPECT_EQ(completed, 0);
    ExpectNear(t.localPosition(), Vector3(0, 3, 0));
}

TEST(Tween, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    TweenWorld world;
    Transform& t = world.Create("mover").transform();
    int completed = 0;
    // The lambda reads `tween` by reference. It is assigned by the time the completion runs, since
    // only the steps and the kill below can trigger that.
    Tween tween = Tweens::Scale(t, 2.0f, 1.0f).OnComplete([&] {
        ++completed;
        // Completing again from inside the completion changes nothing.
        tween.Kill(true);
    });
    world.StepSeconds(0.2f);
    // No step follows before the checks: the jump and the completion happen within the call.
    tween.Kill(true);
    ExpectNear(t.localScale(), Vector3(2));
    EXPECT_EQ(completed, 1);
    world.StepSeconds(1);
    EXPECT_EQ(completed, 1);
}

TEST(Tween, FiniteLoopsCompleteEachCycleThenOnce) {
    struct Case {
        LoopType type;
        int loops;
        // A restarted cycle ends at the target. Yoyo runs back in every second cycle, so 2 loops
        // end at the start and 3 at the target.
        float endX;
    };
    for (const Case c :
         {Case{LoopType::Restart, 3, 1}, Case{LoopType::Yoyo, 2, 0}, Case{LoopType::Yoyo, 3, 1}}) {
        TweenWorld world;
        Transform& t = world.Create("mover").transform();
        int steps = 0, completed = 0;
        Tween tween = Tweens::Move(t, Vector3(1, 0, 0), 0.5f)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnStepComplete([&] { ++steps; })
                          .OnComplete([&] {
                              ++completed;
                              EXPECT_EQ(steps, c.loops);  // the last cycle's step comes first
                          });
        // With 3 loops this is 1.4 s, 0.1 s short of the end: two cycles are done and the last is
        // under way.
        world.StepSeconds(0.5f * static_cast<float>(c.loops) - 0.1f);
        EXPECT_EQ(steps, c.loops - 1);
        EXPECT_EQ(completed, 0);
        world.StepSeconds(0.1f);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completed, 1);
        EXPECT_NEAR(t.position().x, c.endX, 1e-4f);
        world.StepSeconds(2);
        EXPECT_EQ(completed, 1);
    }
}

TEST(Tween, YoyoPlaysEveryOtherCycleBackwards) {
    TweenWorld world;
    Transform& t = world.Create("mover").transform();
    Tweens::Move(t, Vector3(2, 0, 0), 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    world.StepSeconds(1.5f);
    EXPECT_NEAR(t.position().x, 1.0f, 1e-3f);
    // At 1.5 s both directions give 1; 1.8 s tells them apart, with 2 * (1 - 0.8) = 0.4 backwards
    // against 1.6 forwards.
    world.StepSeconds(0.3f);
    EXPECT_NEAR(t.position().x, 0.4f, 1e-3f);
    world.StepSeconds(0.5f);
    EXPECT_NEAR(t.position().x, 0.6f, 1e-3f);  // forwards again, 0.3 s into cycle three
}

TEST(Tween, EndlessLoopNeverCompletesUntilKilled) {
    TweenWorld world;
    Transform& t = world.Create("mover").transform();
    int steps = 0, completed = 0;
    Tween tween = Tweens::Rotate(t, Vector3(0, 90, 0), 0.25f)
                      .SetLoops(-1)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completed; });
    // 10 / 0.25 = 40 cycles.
    world.StepSeconds(10);
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(tween.IsActive());
    // An endless tween has no total length, which is reported as -1.
    EXPECT_EQ(tween.Duration(), -1.0f);
    tween.Kill();
    world.StepSeconds(1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(steps, 40);
}

TEST(Tween, StopsSilentlyWhenItsTargetIsDestroyed) {
    TweenWorld world;
    GameObject& object = world.Create("coin");
    int completed = 0, updates = 0;
    Tween tween = Tweens::Move(object.transform(), Vector3(0, 5, 0), 1.0f)
                      .OnComplete([&] { ++completed; })
                      .OnUpdate([&] { ++updates; });
    world.StepSeconds(0.2f);
    // Taken before the destruction. The object lives until the end of its last frame, so the tween
    // may update once more in it, hence the + 1 below.
    const int updatesBefore = updates;
    world.scene().Destroy(object);
    world.Step();  // destruction happens at the end of the frame
    world.StepSeconds(2);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_LE(updates, updatesBefore + 1);
    EXPECT_EQ(world.scene().System<TweenEngine>().activeCount(), 0u);
    EXPECT_EQ(world.logs().Count(LogLevel::Error), 0);
}

TEST(Tween, DestroyedTargetReadsInactiveAtOnce) {
    TweenWorld world;
    GameObject& object = world.Create("coin");
    Tween tween = Tweens::Scale(object.transform(), 3.0f, 1.0f);
    // Destroyed within the call, so the handle has to notice the loss without a step in between.
    world.scene().DestroyImmediate(object);
    EXPECT_FALSE(tween.IsActive());
    tween.Kill(true);  // nothing to complete on a dead target
    world.Step();
}

TEST(Tween, TimeScaleZeroFreezesTweensUnlessTheyIgnoreIt) {
    TweenWorld world;
    Transform& scaled = world.Create("scaled").transform();
    Transform& unscaled = world.Create("unscaled").transform();
    Tweens::Move(scaled, Vector3(1, 0, 0), 1.0f).SetEase(Ease::Linear);
    Tweens::Move(unscaled, Vector3(1, 0, 0), 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale(true);
    world.StepSeconds(0.2f);
    // With scaled time stopped only the second tween goes on: 0.2 + 0.5 = 0.7, while the first
    // waits at 0.2.
    world.app().timeScale = 0;
    world.StepSeconds(0.5f);
    EXPECT_NEAR(scaled.position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(unscaled.position().x, 0.7f, 1e-4f);
    world.app().timeScale = 1;
    // The first tween resumes from where it stood: 0.2 + 0.8 = 1.
    world.StepSeconds(0.8f);
    EXPECT_NEAR(scaled.position().x, 1.0f, 1e-4f);
}

TEST(Tween, DelayWaitsAndTheStartValueIsReadWhenItStarts) {
    TweenWorld world;
    Transform& t = world.Create("mover").transform();
    Tween tween = Tweens::Move(t, Vector3(10, 0, 0), 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    world.StepSeconds(0.3f);
    EXPECT_EQ(t.position().x, 0.0f);
    t.setPosition(Vector3(6, 0, 0));  // moved during the delay: the tween starts from here
    // This makes 1 s in all, of which 0.5 s is delay, so the tween is half done: 6 + 4 * 0.5 = 8.
    // A start value read at creation would give 5.
    world.StepSeconds(0.7f);
    EXPECT_NEAR(t.position().x, 6.0f + 4.0f * 0.5f, 1e-3f);
    world.StepSeconds(0.5f);
    EXPECT_NEAR(t.position().x, 10.0f, 1e-4f);
}

TEST(Tween, FastRotationTurnsTheShortestWay) {
    TweenWorld world;
    Transform& t = world.Create("racer").transform();
    t.setEulerAngles(Vector3(0, 350, 0));
    Tweens::Rotate(t, Vector3(0, 10, 0), 0.5f).SetEase(Ease::Linear);
    // From 350 to 10 the short way is 20 degrees, with 0 halfway, where forward.z is 1. The long
    // way would be at 180, where it is -1.
    world.StepSeconds(0.25f);
    const Vector3 forward = t.forward();
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f);  // through 0, not through 180
    world.StepSeconds(0.25f);
    // Adding 360 before the remainder folds a negative angle such as -350 to 10.
    EXPECT_NEAR(std::fmod(t.eulerAngles().y + 360.0f, 360.0f), 10.0f, 1e-2f);
}

TEST(Tween, TurningAboutReachesItsRotationInTime) {
    TweenWorld world;
    Transform& t = world.Create("racer").transform();
    // Half a turn is equally long both ways, so the direction is left open and only the end is
    // checked.
    Tween tween = Tweens::Rotate(t, Vector3(0, 180, 0), 0.5f).SetEase(Ease::Linear);
    world.StepSeconds(0.5f);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_NEAR(t.forward().z, -1.0f, 1e-4f);
}

TEST(Tween, GetterSetterTweensRoundIntsAndTweenColours) {
    TweenWorld world;
    int counter = 100;
    std::vector<int> seen;
    Tweens::To([&] { return counter; },
               [&](int v) {
                   counter = v;
                   seen.push_back(v);
               },
               200, 1.0f)
        .SetEase(Ease::Linear);
    Color colour(0, 0, 0, 1);
    Tweens::To([&] { return colour; }, [&](Color c) { colour = c; }, Color(1, 0.5f, 0, 0), 0.5f)
        .SetEase(Ease::Linear);
    // The counter is at 100 + 100 * 0.3 = 130. The colour is 0.3 / 0.5 = 0.6 of the way: green 0.5
    // * 0.6 = 0.3, alpha 1 - 0.6 = 0.4.
    world.StepSeconds(0.3f);
    EXPECT_EQ(counter, 130);
    EXPECT_NEAR(colour.g, 0.3f, 1e-4f);
    EXPECT_NEAR(colour.a, 0.4f, 1e-4f);
    world.StepSeconds(0.7f);
    EXPECT_EQ(counter, 200);
    // Rounding must not make the counter step back at any point.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(Tween, FromStartsAtTheGivenValueAndReturns) {
    TweenWorld world;
    Transform& t = world.Create("count").transform();
    t.setLocalScale(Vector3(1));
    // The given 2.5 becomes the start and the current scale of 1 the end, and the start is shown
    // before any step.
    Tweens::Scale(t, 2.5f, 0.5f).From();
    ExpectNear(t.localScale(), Vector3(2.5f));  // at once
    world.StepSeconds(0.5f);
    ExpectNear(t.localScale(), Vector3(1));
}

TEST(Tween, KillByTargetEndsOnlyThatTargetsTweens) {
    TweenWorld world;
    Transform& a = world.Create("a").transform();
    Transform& b = world.Create("b").transform();
    int completedA = 0;
    Tweens::Move(a, Vector3(1, 0, 0), 1.0f).OnComplete([&] { ++completedA; });
    Tween other = Tweens::Move(b, Vector3(1, 0, 0), 1.0f);
    // Returns how many tweens it ended; `true` completes them within the call.
    EXPECT_EQ(Tweens::Kill(a, true), 1);
    EXPECT_EQ(completedA, 1);
    EXPECT_TRUE(other.IsActive());
}

TEST(Tween, ZeroLengthTweenSetsItsValueInTheNextStep) {
    TweenWorld world;
    float alpha = 1;
    int completed = 0;
    Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.0f).OnComplete([&] {
        ++completed;
    });
    // Even with no duration nothing is written at creation; the first step sets the value and
    // completes.
    EXPECT_EQ(alpha, 1.0f);
    world.Step();
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(completed, 1);
}

// The engine holds every tween; a handle only watches it. Once a tween is done or belongs to a
// sequence, the engine lets it go at the end of the step (or at once for a kill by target),
// however it got there, and its handle reads as let go.
TEST(Tween, TheEngineLetsGoOfEveryTweenThatLeftTheTopLevel) {
    TweenWorld world;
    float value = 0;
    // These tweens share one variable; its value does not matter here, only whether the engine
    // still holds the tweens.
    const auto make = [&](float duration) {
        return Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, duration);
    };
    // A handle whose tween the engine has let go returns no core.
    const auto held = [](const Tween& t) { return t.core() != nullptr; };

    // The order of creation matters: the pass steps the tweens in this order, so when the finisher
    // completes, earlyVictim has had its step and lateVictim has not.
    Tween runner = make(10);
    Tween earlyVictim = make(10);  // killed after its own step in the pass
    // Half a step long, so it completes in the very first step.
    Tween finisher = make(TweenWorld::kDt * 0.5f);
    Tween lateVictim = make(10);  // killed before its step in the pass
    finisher.OnComplete([&] {
        earlyVictim.Kill();
        lateVictim.Kill(true);
    });
    world.Step();
    EXPECT_FALSE(held(finisher));
    EXPECT_FALSE(held(earlyVictim));
    EXPECT_FALSE(held(lateVictim));
    ASSERT_TRUE(held(runner));

    // Killed between steps: let go by the next step, not before.
    runner.Kill();
    EXPECT_TRUE(held(runner));
    world.Step();
    EXPECT_FALSE(held(runner));

    // Joining a sequence: the sequence holds it from then on.
    Tween joined = make(10);
    Sequence sequence = Tweens::Sequence();
    sequence.Append(joined);
    world.Step();
    EXPECT_TRUE(held(joined));
    EXPECT_TRUE(joined.IsActive());
    // Killing the sequence takes the tween it holds along.
    sequence.Kill();
    world.Step();
    EXPECT_FALSE(joined.IsActive());
    EXPECT_FALSE(held(joined));

    // A kill by target lets go outside the step at once, and steps with nothing leaving keep
    // what they hold.
    Transform& t = world.Create("target").transform();
    Tween byTarget = Tweens::Move(t, Vector3(1, 0, 0), 10);
    Tween kept = make(10);
    world.Step(3);
    EXPECT_TRUE(held(byTarget));
    EXPECT_EQ(Tweens::Kill(t, false), 1);
    EXPECT_FALSE(held(byTarget));
    EXPECT_TRUE(held(kept));
    EXPECT_EQ(world.scene().System<TweenEngine>().activeCount(), 1u);
}

// SetTarget ties a tween to another object than the one it moves: the moved object may go
// first. The tween then writes nothing (it must not reach the destroyed object) and plays on,
// tied to the object that is still there, to its end; killed by it, it ends silently.
TEST(Tween, ATweenTiedElsewhereOutlivesTheObjectItMovesWithoutTouchingIt) {
    // Runs both ways to the end: letting the time run out, and a kill with completion.
    for (const bool complete : {false, true}) {
        TweenWorld world;
        GameObject& moved = world.Create("moved");
        GameObject& keeper = world.Create("keeper");
        int completed = 0;
        // Scales one object but is tied to the life of the other.
        Tween tween = Tweens::Scale(moved.transform(), Vector3(3), 1.0f)
                          .SetTarget(Ref<Object>(&keeper))
                          .OnComplete([&] { ++completed; });
        world.StepSeconds(0.5f);
        EXPECT_GT(moved.transform().localScale().x, 1.0f);
        world.scene().DestroyImmediate(moved);
        // The tween is stepped here with its moved object already gone, so this is where a write
        // to it would happen.
        world.Step();
        EXPECT_TRUE(tween.IsActive()) << "its target is still there";
        if (complete) {
            tween.Kill(true);
            EXPECT_EQ(completed, 1);
        } else {
            // 0.5 s was left, so 1 s passes the end.
            world.StepSeconds(1);
            EXPECT_EQ(completed, 1);
        }
        EXPECT_FALSE(tween.IsActive());
    }
}

}  // namespace
}  // namespace engine
