/*
 * Plays sequences of tweens, intervals and callbacks in a simulated world and checks what runs, in
 * which order and when. The tests build a sequence through Tweens, step the TweenWorld and then
 * read the transforms and the lists or counters that the callbacks filled. A kill with completion
 * takes effect inside the call, without a step. Besides the plain order, they cover loops, joined
 * tweens and early ends: a kill from outside or from the sequence's own callbacks, or the loss of
 * a tweened object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenWorld.h"
#include "platform/engine/Math.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"

namespace engine {
namespace {

using testing::TweenWorld;

// Log of callbacks: entries[i] was added during frame frames[i]. Both lists grow together in Add,
// so the indexes match.
struct Journal {
    std::vector<std::string> entries;
    std::vector<long long> frames;
    void Add(TweenWorld& world, std::string what) {
        entries.push_back(std::move(what));
        frames.push_back(world.app().frameCount);
    }
};

TEST(Sequence, RunsTweensIntervalsAndCallbacksInOrder) {
    TweenWorld world;
    Transform& coin = world.Create("coin").transform();
    Journal journal;
    Sequence seq = Tweens::Sequence();
    // This completion belongs to the first move; the one at the end of the chain belongs to the
    // whole sequence.
    seq.Append(Tweens::Move(coin, Vector3(1, 0, 0), 0.2f).OnComplete([&] {
           journal.Add(world, "first move");
       }))
        .AppendInterval(0.1f)
        .AppendCallback([&] { journal.Add(world, "callback"); })
        .Append(Tweens::Move(coin, Vector3(1, 2, 0), 0.2f))
        .OnComplete([&] { journal.Add(world, "complete"); });
    // 0.2 + 0.1 + 0.2: the callback takes no time.
    EXPECT_NEAR(seq.Duration(), 0.5f, 1e-6f);
    const long long start = world.app().frameCount;

    // Stops between the end of the move at 0.2 s and the callback at 0.3 s.
    world.StepSeconds(0.25f);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"first move"}));
    EXPECT_NEAR(coin.position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(coin.position().y, 0.0f, 1e-4f);  // the second move has not begun
    world.StepSeconds(0.1f);
    ASSERT_EQ(journal.entries.size(), 2u);
    EXPECT_EQ(journal.entries[1], "callback");
    // Fifteen steps make 0.3 s, so a step is 0.02 s.
    EXPECT_EQ(journal.frames[1] - start, 15);  // the step that passes 0.3 s
    world.StepSeconds(0.15f);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"first move", "callback", "complete"}));
    // The second move started where the first one ended.
    EXPECT_NEAR(coin.position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(coin.position().y, 2.0f, 1e-4f);
    world.StepSeconds(1);
    EXPECT_EQ(journal.entries.size(), 3u);
}

TEST(Sequence, OneLargeStepStillRunsEverythingOnceInOrder) {
    TweenWorld world;
    Transform& t = world.Create("t").transform();
    std::vector<std::string> order;
    Tweens::Sequence()
        .AppendCallback([&] { order.push_back("a"); })
        .Append(Tweens::Scale(t, 2.0f, 0.3f))
        .AppendCallback([&] { order.push_back("b"); })
        .AppendInterval(0.2f)
        .AppendCallback([&] { order.push_back("c"); })
        .OnComplete([&] { order.push_back("done"); });
    // One step of 5 s covers the whole 0.5 s timeline, so a, b and c, due at 0, 0.3 and 0.5 s, all
    // fall into it and must still keep their order.
    world.Step(1, 5.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "done"}));
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-4f);
}

TEST(Sequence, KillBeforeTheEndRunsNoCompletionAndNoLaterCallback) {
    TweenWorld world;
    Transform& t = world.Create("t").transform();
    int early = 0, late = 0, completed = 0;
    Sequence seq = Tweens::Sequence();
    seq.AppendCallback([&] { ++early; })
        .Append(Tweens::Move(t, Vector3(5, 0, 0), 1.0f))
        .AppendCallback([&] { ++late; })
        .OnComplete([&] { ++completed; });
    // Halfway through the move: the callback at 0 s has run, the one at 1 s has not.
    world.StepSeconds(0.5f);
    seq.Kill();
    world.StepSeconds(2);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, KillWithCompletePassesTheRemainingCallbacksThenCompletes) {
    TweenWorld world;
    Transform& t = world.Create("t").transform();
    std::vector<std::string> order;
    Sequence seq = Tweens::Sequence();
    seq.Append(Tweens::Move(t, Vector3(5, 0, 0), 1.0f))
        .AppendCallback([&] { order.push_back("late"); })
        .OnComplete([&] { order.push_back("done"); });
    world.StepSeconds(0.1f);
    // Works within the call: the move jumps to its end, the callback runs, then the completion,
    // and the checks follow with no step between.
    seq.Kill(true);
    EXPECT_EQ(order, (std::vector<std::string>{"late", "done"}));
    EXPECT_NEAR(t.position().x, 5.0f, 1e-4f);
}

TEST(Sequence, EndlessLoopRunsItsCallbackOncePerCycleAndNeverCompletes) {
    TweenWorld world;
    Transform& flag = world.Create("Flag").transform();
    flag.setLocalScale(Vector3(1.5f));
    int pulses = 0, cycles = 0, completed = 0;
    // The banner pulse: up, wait, down, wait, forever (stepped at 0.025 s, so 0.75 s is exact).
    Sequence seq = Tweens::Sequence();
    // Linear, so that half the time gives half the change; the default ease would not.
    seq.Append(Tweens::Scale(flag, 1.7f, 1.5f).SetEase(Ease::Linear))
        .AppendInterval(0.1f)
        .AppendCallback([&] { ++pulses; })
        .Append(Tweens::Scale(flag, 1.5f, 1.5f).SetEase(Ease::Linear))
        .AppendInterval(0.1f)
        .SetLoops(-1)
        .OnStepComplete([&] { ++cycles; })
        .OnComplete([&] { ++completed; });
    // 30 * 0.025 = 0.75 s is half of the first 1.5 s, so the scale is halfway from 1.5 to 1.7.
    world.Step(30, 0.025f);
    EXPECT_NEAR(flag.localScale().x, 1.6f, 1e-4f);
    // One cycle is 1.5 + 0.1 + 1.5 + 0.1 = 3.2 s, or 128 steps. The clock ends at 10.35 s: the
    // pulses at 1.6, 4.8 and 8.0 s have run and the next is due at 11.2 s.
    world.Step(128 * 3, 0.025f);  // three more cycles of 3.2 s
    EXPECT_EQ(pulses, 3);
    EXPECT_EQ(cycles, 3);
    EXPECT_NEAR(flag.localScale().x, 1.6f, 1e-4f);  // each cycle restarts from 1.5
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(seq.IsActive());
    seq.Kill();
    EXPECT_EQ(completed, 0);
}

TEST(Sequence, JoinedTweensPlayAlongside) {
    TweenWorld world;
    Transform& t = world.Create("coin").transform();
    t.setLocalScale(Vector3(0.1f));
    Tweens::Sequence()
        .Append(Tweens::Scale(t, 1.0f, 0.4f).SetEase(Ease::Linear))
        .Join(Tweens::Move(t, Vector3(0, 4, 0), 0.4f).SetEase(Ease::Linear));
    // Halfway: the scale is 0.1 + 0.9 * 0.5 = 0.55. If the move were queued after the scale, y
    // would still be 0.
    world.StepSeconds(0.2f);
    EXPECT_NEAR(t.localScale().x, 0.55f, 1e-4f);
    EXPECT_NEAR(t.position().y, 2.0f, 1e-4f);
}

TEST(Sequence, StopsSilentlyWhenATweenedObjectIsDestroyed) {
    TweenWorld world;
    GameObject& coin = world.Create("gold");
    int completed = 0, callbacks = 0;
    Sequence seq = Tweens::Sequence();
    seq.Append(Tweens::Move(coin.transform(), Vector3(1, 1, 0), 0.5f))
        .AppendCallback([&] { ++callbacks; })
        .OnComplete([&] { ++completed; });
    world.StepSeconds(0.2f);
    // The callback does not touch the coin, yet it must not run either: losing the target ends the
    // whole sequence.
    world.scene().Destroy(coin);
    world.StepSeconds(1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(callbacks, 0);
}

TEST(Sequence, CompletionThatFinishesAndDestroysItsOwnSequence) {
    TweenWorld world;
    GameObject& coin = world.Create("gold");
    int arrived = 0;
    Sequence seq = Tweens::Sequence();
    seq.Append(Tweens::Move(coin.transform(), Vector3(3, 0, 0), 0.3f))
        .AppendCallback([&, seq]() mutable {
            seq.Kill(true);  // "finish the coin's sequence" from inside it
            world.scene().Destroy(coin);
            // Counted last, so a 1 also shows that the callback ran on after the kill, and that
            // completing did not enter it again.
            ++arrived;
        });
    world.StepSeconds(1);
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(world.scene().System<TweenEngine>().activeCount(), 0u);
}

TEST(Sequence, BuildingAfterTheStartIsRefusedWithAWarning) {
    TweenWorld world;
    Transform& t = world.Create("t").transform();
    Sequence seq = Tweens::Sequence();
    seq.AppendInterval(1);
    world.Step();
    // The step above started the sequence, so this move is left out and the duration stays 1
    // rather than 1.1 s.
    seq.Append(Tweens::Move(t, Vector3(1, 0, 0), 0.1f));
    EXPECT_EQ(world.logs().Count(LogLevel::Warning, "already started"), 1);
    EXPECT_NEAR(seq.Duration(), 1.0f, 1e-6f);
}

TEST(Sequence, RestartingLoopReplaysNestedCompletions) {
    TweenWorld world;
    Transform& t = world.Create("t").transform();
    int nested = 0;
    Tweens::Sequence()
        .Append(Tweens::Move(t, Vector3(1, 0, 0), 0.2f).OnComplete([&] { ++nested; }))
        .AppendInterval(0.05f)
        .SetLoops(4);
    // Four cycles of 0.25 s end at 1 s; the second half shows that no fifth one follows.
    world.StepSeconds(2);
    EXPECT_EQ(nested, 4);
}

// What kills a sequence from inside its own walk (a callback entry, or a child's completion):
// the killing call runs to its end with everything it captured, nothing later in the timeline
// runs in that step or after, and nothing is shown again.
TEST(Sequence, KilledFromInsideItsWalkStopsThereAndTheKillerRunsToItsEnd) {
    struct Case {
        const char* name;
        // Chooses where the killer sits: on the first move's own completion, or as a callback
        // entry right after that move.
        bool fromChildCompletion;
    };
    for (const Case& c : {Case{"callback entry", false}, Case{"child completion", true}}) {
        SCOPED_TRACE(c.name);
        TweenWorld world;
        Transform& a = world.Create("a").transform();
        Transform& b = world.Create("b").transform();
        std::vector<std::string> order;
        Sequence seq = Tweens::Sequence();
        // Captured by value, and read after the kill: the closure must still be alive then.
        const std::string note(64, 'k');
        // The closure owns copies of the handle and the text, while `order` is shared with the
        // test. Reading the text after the kill therefore needs the closure itself to be alive.
        auto killer = [&order, seq, note]() mutable {
            seq.Kill();
            order.push_back(note.substr(0, 4));
        };
        Tween first = Tweens::Move(a, Vector3(1, 0, 0), 0.1f).SetEase(Ease::Linear);
        if (c.fromChildCompletion)
            first.OnComplete(killer);
        seq.Append(first);
        if (!c.fromChildCompletion)
            seq.AppendCallback(killer);
        seq.Join(Tweens::Move(b, Vector3(0, 3, 0), 0.5f).SetEase(Ease::Linear))
            .AppendCallback([&] { order.push_back("late"); })
            .OnComplete([&] { order.push_back("done"); });
        // The killer fires at 0.1 s, so this also steps on past it.
        world.StepSeconds(0.2f);
        EXPECT_EQ(order, (std::vector<std::string>{"kkkk"}));
        EXPECT_FALSE(seq.IsActive());
        EXPECT_NEAR(a.position().x, 1.0f, 1e-6f);
        const Vector3 bAtKill = b.position();
        // Moved by hand to a place the tween would not choose, so a later write by the dead
        // sequence would show.
        b.setPosition(Vector3(7, 7, 7));
        world.StepSeconds(1);
        EXPECT_EQ(order, (std::vector<std::string>{"kkkk"}));
        EXPECT_EQ(b.position(), Vector3(7, 7, 7)) << "at the kill b stood at " << bAtKill.y;
        EXPECT_EQ(world.scene().System<TweenEngine>().activeCount(), 0u);
    }
}

// A tween past its end in a running sequence shows its end again at every step of the sequence
// (it takes its target back from other code), and a change of its settings after its end is
// seen at the next step: its two cycles played as yoyo end where it started, as restarts at
// its end value.
TEST(Sequence, ATweenPastItsEndKeepsShowingItsEndUntilItsSettingsChange) {
    TweenWorld world;
    Transform& t = world.Create("t").transform();
    // Two cycles of 0.2 s end at 0.4 s; the 2 s interval appended below keeps the sequence running
    // well beyond that.
    Tween move =
        Tweens::Move(t, Vector3(1, 0, 0), 0.2f).SetEase(Ease::OutSine).SetLoops(2, LoopType::Yoyo);
    Sequence seq = Tweens::Sequence();
    seq.Append(move).AppendInterval(2);
    world.StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(t.position().x, 0.0f);
    t.setPosition(Vector3(5, 0, 0));
    world.Step();
    EXPECT_FLOAT_EQ(t.position().x, 0.0f);
    world.Step();
    EXPECT_FLOAT_EQ(t.position().x, 0.0f);
    move.SetLoops(2, LoopType::Restart);
    world.Step();
    EXPECT_FLOAT_EQ(t.position().x, 1.0f);
    EXPECT_TRUE(seq.IsActive());
}

}  // namespace
}  // namespace engine
