// Robbers step by step: the police chase and kick, the wrong occupation caught and slashed (the
// player's race ends at the catch), switching sides mid-encounter, and the repeat rules.
#include <gtest/gtest.h>

#include "RacerWorld.h"
#include "platform/animation/Animator.h"
#include "platform/physics/CharacterController.h"
#include "racers/Charactor.h"
#include "racers/RobberNpc.h"

namespace racer {
namespace {

using S = CharactorStatus;

// Sets up one encounter: a racer at 0, a robber at 12 and its end marker at 24 by default, on a
// segment that covers -5 to 55. The two pointers refer to components inside `world`, so they must
// not outlive this struct, and the robber stays addressable after it is deactivated.
struct RobberScene {
    RacerWorld world;
    Charactor* racer = nullptr;
    RobberNpc* robber = nullptr;

    RobberScene(int occupationId, bool player = true, float racerZ = 0, float robberZ = 12,
                float endZ = 24) {
        const int id = player ? 0 : 1;
        engine::GameObject& road = world.AddRoad(id);
        world.AddSegment(road, "robber", -5, 60);
        robber = &world.AddRobber(road, robberZ, endZ);
        racer = player ? static_cast<Charactor*>(&world.AddPlayer(0, racerZ))
                       : &world.AddComputer(1, 0, racerZ);
        // A negative id skips the call, leaving the racer with the occupation it was created with.
        if (occupationId >= 0)
            racer->SetOccupation(occupationId);
        // One frame runs first; the permission to move and the speed of 4 are set afterwards, so
        // they replace whatever that frame left in those fields.
        world.Step();
        racer->isCanMove = true;
        racer->runSpeed = 4;
    }
    // Positive while the robber is ahead of the racer; 12 with the default positions.
    float Gap() const { return robber->transform().position().z - racer->transform().position().z; }
    engine::Animator& RobberAnimator() const {
        return *robber->gameObject().GetComponentInChildren<engine::Animator>(true);
    }
};

// Follows the successful encounter through its stages: report, chase, catch, kick, the robber's
// disappearance and the racer's return to walking.
TEST(RobberNpcTest, PoliceChasesCatchesAndKicksTheRobber) {
    RobberScene s(occupation::kPolice);
    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->meetType == meettype::kRobber; }, 5));
    // From a gap of 12 at speed 4, the racer needs about 0.75 s to come within 9. The window
    // allows for the distance covered before the report lands.
    EXPECT_LT(s.Gap(), 9.05f);
    EXPECT_GT(s.Gap(), 8.5f);
    // The report only sets meetType; one more frame lets the racer act on it and double its speed
    // from 4 to 8.
    s.world.Step();
    EXPECT_EQ(s.racer->charactorStatus, S::RUN);
    EXPECT_FLOAT_EQ(s.racer->runSpeed, 8);
    // The backward look comes and goes during the flight, so it is sampled on every frame inside
    // the predicate; checking the status after the catch could miss it.
    bool lookedBack = false;
    ASSERT_TRUE(s.world.StepUntil(
        [&] {
            lookedBack = lookedBack || s.robber->status() == S::BACK_HEAD_RUN;
            return s.robber->caught();
        },
        5));
    // The officer covers roughly 20 units at speed 8, from about 3 to just behind 24, so the chase
    // lasts about 2.5 s and fits the limit of 5.
    EXPECT_LT(s.Gap(), 1.0f);
    EXPECT_NEAR(s.robber->transform().position().z, 24, 1.0)
        << "the flight is timed to the end marker";
    EXPECT_EQ(s.racer->charactorStatus, S::KICK);
    EXPECT_FALSE(s.racer->isCanChgCharactor);
    EXPECT_EQ(s.racer->robberNpc, engine::Ref<RobberNpc>(s.robber));
    ASSERT_GE(s.robber->runCycles(), 3);
    EXPECT_TRUE(lookedBack)
        << "from the second run cycle on the robber looks back every other cycle";

    // The catch and the blow are separate moments: the racer is already in KICK when caught()
    // turns true, and the robber changes status later.
    ASSERT_TRUE(s.world.StepUntil([&] { return s.robber->status() == S::WASKICKED; }, 1));
    EXPECT_EQ(s.RobberAnimator().GetInteger("state"), 6);
    EXPECT_FALSE(s.robber->characterController->enabled());
    EXPECT_EQ(s.racer->meetType, meettype::kNothing);

    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->isCanChgCharactor; }, 2))
        << "kick_finish frees the racer";
    // The robber is switched off rather than destroyed, and leaves one explosion object in its
    // place.
    ASSERT_TRUE(s.world.StepUntil([&] { return !s.robber->gameObject().activeSelf(); }, 2));
    EXPECT_EQ(CountActive(s.world.scene(), "CloudExplosionGreen(Clone)"), 1);
    s.world.StepSeconds(1);
    EXPECT_EQ(s.racer->charactorStatus, S::WALK) << "back to the ground rule";
    // Being past the end marker shows that the racer really moves on after the kick.
    EXPECT_GT(s.racer->transform().position().z, 24);
    // A successful arrest leaves the race status as it was.
    EXPECT_EQ(s.world.game().gameStatus, GameStatus::WAITIING);
}

TEST(RobberNpcTest, WrongOccupationIsCaughtAndThePlayersRaceEndsAtTheCatch) {
    RobberScene s(occupation::kDoctor);
    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->meetType == meettype::kRobber; }, 5));
    s.world.Step();
    EXPECT_EQ(s.racer->charactorStatus, S::AFRAIDBACK);
    EXPECT_FLOAT_EQ(s.racer->runSpeed, -2);
    EXPECT_EQ(s.robber->status(), S::WALK);
    const float gap = s.Gap();
    s.world.StepSeconds(0.5f);
    // The robber walks at 5 while the racer backs away at 2: the gap closes at 3 per second.
    EXPECT_NEAR(gap - s.Gap(), 1.5f, 0.1f);

    // A gap of about 9 closing at 3 per second takes nearly 3 s in all. Half a second has already
    // gone, so the limit of 3 leaves some room.
    ASSERT_TRUE(s.world.StepUntil([&] { return s.robber->caught(); }, 3));
    EXPECT_FALSE(s.racer->isCanMove);
    EXPECT_FALSE(s.racer->isCanChgCharactor);
    EXPECT_EQ(s.robber->status(), S::SLASH);
    EXPECT_EQ(s.RobberAnimator().GetInteger("state"), 7);
    EXPECT_EQ(s.world.game().gameStatus, GameStatus::READY_SETTLE) << "at the catch itself";
    EXPECT_NE(s.racer->charactorStatus, S::DIE) << "the blade has not landed yet";

    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->charactorStatus == S::DIE; }, 1));
    EXPECT_EQ(AnimatorState(*s.racer), 4);
    ASSERT_TRUE(s.world.StepUntil([&] { return s.robber->status() == S::IDLE; }, 1));
    // The position is sampled once the slash is over, then compared exactly after 2 s, about 600
    // frames, so even slow drift would fail the test.
    const engine::Vector3 at = s.racer->transform().position();
    s.world.StepSeconds(2);
    EXPECT_EQ(s.racer->transform().position(), at) << "a caught racer never moves again";
    EXPECT_EQ(s.robber->status(), S::IDLE);
    EXPECT_EQ(s.racer->charactorStatus, S::DIE);
    // A caught racer may no longer change sides, so the request is ignored and the doctor's id
    // remains.
    s.racer->SetOccupation(occupation::kPolice);
    EXPECT_EQ(s.racer->occupationId, occupation::kDoctor);
}

// Same wrong-occupation encounter with a computer racer on road 1; the limit of 6 s has to cover
// the approach, the closing walk and the slash.
TEST(RobberNpcTest, ComputerRacerCaughtDoesNotEndTheRace) {
    RobberScene s(occupation::kFirefighter, /*player=*/false);
    ASSERT_TRUE(s.world.StepUntil([&] { return s.racer->charactorStatus == S::DIE; }, 6));
    // One extra frame gives a wrongly triggered end of race the chance to show.
    s.world.Step();
    EXPECT_EQ(s.world.game().gameStatus, GameStatus::WAITIING);
}

TEST(RobberNpcTest, SwitchingSidesMidEncounterSwitchesTheRobberNextFrame) {
    RobberScene s(occupation::kFirefighter);
    // WALK means that the robber has taken the firefighter for an easy target, so the switch below
    // happens in the middle of an encounter.
    ASSERT_TRUE(s.world.StepUntil([&] { return s.robber->status() == S::WALK; }, 5));
    s.racer->SetOccupation(occupation::kPolice);
    s.world.Step();
    // Either status counts as fleeing, because the run alternates with the backward look.
    EXPECT_TRUE(s.robber->status() == S::RUN || s.robber->status() == S::BACK_HEAD_RUN);
    const float z = s.robber->transform().position().z;
    s.world.Step(30);
    EXPECT_GT(s.robber->transform().position().z, z) << "it flees along the road";
    s.racer->SetOccupation(occupation::kDoctor);
    s.world.Step();
    EXPECT_EQ(s.robber->status(), S::WALK);
}

TEST(RobberNpcTest, RacerWithoutOccupationIsReportedButNeverCaught) {
    // Starting at 8 leaves a gap of 4, well within reporting distance, and the zero speed set next
    // keeps it there.
    RobberScene s(occupation::kNone, true, /*racerZ=*/8);
    s.racer->runSpeed = 0;
    const engine::Vector3 p = s.robber->transform().position();
    s.world.StepSeconds(1);
    EXPECT_EQ(s.racer->meetType, meettype::kRobber);
    EXPECT_EQ(s.robber->transform().position(), p);
    // Within the catch distance nothing happens at all.
    s.racer->transform().setPosition({0, s.racer->transform().position().y, 11.2f});
    // The robber stands at 12, so the racer is now 0.8 away, closer than the 1.0 that bounds the
    // gap at a police catch.
    s.world.StepSeconds(1);
    EXPECT_FALSE(s.robber->caught());
    EXPECT_TRUE(s.racer->isCanMove);
    EXPECT_EQ(s.robber->status(), S::IDLE);
}

TEST(RobberNpcTest, RunIsReappliedOtherStatusesAreNot) {
    RobberScene s(occupation::kNone, true, 0);
    engine::Animator& a = s.RobberAnimator();
    s.robber->SetStatus(S::RUN);
    // The odd speed is a marker: if a repeated SetStatus applies the status again, the speed
    // returns to 1; if the call is skipped, 0.5 survives.
    a.setSpeed(0.5f);
    s.robber->SetStatus(S::RUN);
    EXPECT_FLOAT_EQ(a.speed(), 1);
    EXPECT_EQ(a.GetInteger("state"), 2);
    s.robber->SetStatus(S::WALK);
    a.setSpeed(0.5f);
    s.robber->SetStatus(S::WALK);
    EXPECT_FLOAT_EQ(a.speed(), 0.5f);
    const float random = a.speed();
    s.robber->SetStatus(S::IDLE);
    // This is a real change of status, from WALK to IDLE, so the speed survives because idle
    // leaves it alone and not because the call was skipped.
    EXPECT_FLOAT_EQ(a.speed(), random) << "idle keeps the playback speed";
    EXPECT_EQ(a.GetInteger("state"), 0);
}

// A robber out of reach is carried (with its container) to just ahead of the running officer:
// it reacts at once, from where it now stands.
TEST(RobberNpcTest, AStandingRobberCarriedIntoReachReactsFromItsNewPlace) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0);
    world.AddSegment(road, "robber", -5, 100);
    RobberNpc& robber = world.AddRobber(road, 60, 80);
    Charactor& racer = world.AddPlayer(0, 0);
    racer.SetOccupation(occupation::kPolice);
    world.Step();
    racer.isCanMove = true;
    world.StepSeconds(0.5f);
    // Confirms the premise: after half a second the robber, placed 60 ahead, has still not been
    // met.
    ASSERT_EQ(racer.meetType, meettype::kNothing);
    engine::Transform* container = robber.transform().parent();
    ASSERT_NE(container, nullptr);
    const float gap = robber.transform().position().z - racer.transform().position().z;
    // Moving the container back by gap - 6 leaves the robber exactly 6 ahead, whatever the racer
    // has covered so far: a gap of 58 gives a shift of 52.
    container->setPosition(container->position() - engine::Vector3(0, 0, gap - 6));
    // Two frames are needed, because a report made in one frame lands in the next.
    world.Step(2);
    EXPECT_EQ(racer.meetType, meettype::kRobber);
    EXPECT_EQ(robber.status(), CharactorStatus::RUN);
}

}  // namespace
}  // namespace racer
