// The racer component: statuses and the animator, occupation changes and their fires, the finish
// line, the progress event, the sky colour, animation events and the end of the player's race.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "RacerWorld.h"
#include "core/EventManager.h"
#include "platform/animation/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/physics/BoxCollider.h"
#include "racers/AnimatorCtrl.h"
#include "racers/CameraColor.h"
#include "racers/Charactor.h"
#include "racers/FireGO.h"
#include "racers/PlayerCharactor.h"
#include "racers/RobberNpc.h"
#include "support/ParticleAutoDestroyed.h"

namespace racer {
namespace {

using S = CharactorStatus;

// An unset reference counts as hidden. The test is of the object's own active flag, so a hidden
// parent does not matter.
bool Shown(const engine::Ref<engine::Transform>& t) {
    return t && t->gameObject().activeSelf();
}

// Counts the change effects among the racer's direct children by the name of the clone. Renaming
// the effect's prefab would make this return 0 and break the tests that compare counts.
int EffectChildren(const Charactor& racer) {
    int n = 0;
    for (int i = 0; i < racer.transform().childCount(); ++i) {
        if (racer.transform().GetChild(i).gameObject().name() == "MagicBuffBlue 1(Clone)")
            ++n;
    }
    return n;
}

TEST(CharactorStatusTest, EachStatusSelectsItsAnimationAndNozzle) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 0);
    ASSERT_TRUE(racer.FIREX && racer.FIREX1);
    const std::vector<std::pair<S, int>> table = {
        {S::IDLE, 0},       {S::WALK, 1},     {S::RUN, 2},  {S::DIE, 4},      {S::COVERMONTH, 6},
        {S::AFRAIDBACK, 5}, {S::WIN_POSE, 3}, {S::KICK, 8}, {S::STABBING, 9},
    };
    for (const auto& [status, value] : table) {
        // Forced, so that a row equal to the racer's present status is applied in full as well.
        // The nozzles swap on RUN: FIREX1 is shown then, and FIREX in every other row.
        racer.SetStatus(status, true);
        EXPECT_EQ(AnimatorState(racer), value) << static_cast<int>(status);
        EXPECT_EQ(Shown(racer.FIREX1), status == S::RUN);
        EXPECT_EQ(Shown(racer.FIREX), status != S::RUN);
    }
    // Statuses outside the table leave the animator where it was.
    racer.SetStatus(S::WALK, false);
    // The field still takes the new status, so after these calls it differs from what the animator
    // plays. The expected 1 is the value that WALK left behind.
    for (S other :
         {S::NONE, S::BACK_HEAD_RUN, S::LOSE_POSE, S::PUSH, S::WASKICKED, S::KNELLE, S::SLASH}) {
        racer.SetStatus(other, false);
        EXPECT_EQ(racer.charactorStatus, other);
        EXPECT_EQ(AnimatorState(racer), 1);
    }
}

TEST(CharactorStatusTest, RepeatIsIgnoredUnlessForced) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 0);
    racer.SetStatus(S::WALK, false);
    // Hiding the nozzle by hand makes the next calls visible: WALK shows FIREX, so it stays hidden
    // if the repeat did nothing and comes back once the status is forced.
    racer.FIREX->gameObject().SetActive(false);
    racer.SetStatus(S::WALK, false);
    EXPECT_FALSE(Shown(racer.FIREX)) << "a repeated status must not touch the nozzles";
    racer.SetStatus(S::WALK, true);
    EXPECT_TRUE(Shown(racer.FIREX));
}

TEST(CharactorOccupation, ShowsOnlyItsModelAndPlaysTheChangeEffect) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", -1);
    ASSERT_EQ(racer.animators.size(), 3u);
    racer.SetStatus(S::WALK, false);
    // The order has no equal neighbours, because asking for the present occupation is refused and
    // would start no effect.
    for (int occ : {2, 0, 1}) {
        // No frame runs inside the loop, so the effects of earlier changes are still there. The
        // count is therefore compared with the one just before each change and not with a fixed
        // number.
        const int effects = EffectChildren(racer);
        racer.SetOccupation(occ);
        EXPECT_EQ(racer.occupationId, occ);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(racer.animators[i]->gameObject().activeSelf(), i == occ);
        EXPECT_EQ(racer.animator, racer.animators[occ]);
        EXPECT_EQ(AnimatorState(racer), 1) << "the new model plays the current status at once";
        EXPECT_EQ(EffectChildren(racer), effects + 1);
    }
    // The change effect removes itself once it has played.
    world.StepSeconds(3);
    EXPECT_EQ(EffectChildren(racer), 0);
}

// A request for the present occupation or one made under the lock must leave no effect behind,
// while an unknown number also logs an error. In all cases the old model stays shown.
TEST(CharactorOccupation, RefusedForTheSameOneWhileLockedOrUnknown) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 1);
    const int effects = EffectChildren(racer);
    racer.SetOccupation(1);
    EXPECT_EQ(EffectChildren(racer), effects);

    racer.isCanChgCharactor = false;
    racer.SetOccupation(2);
    EXPECT_EQ(racer.occupationId, 1);
    EXPECT_EQ(EffectChildren(racer), effects);

    // Unlocked again, so that the refusals below are due to the number and not to the lock.
    racer.isCanChgCharactor = true;
    // 3 is the first index past the three models, -1 lies below the range and 99 far above it. The
    // log is cleared each time, so exactly one error belongs to each bad number.
    for (int bad : {3, -1, 99}) {
        world.logs().Clear();
        racer.SetOccupation(bad);
        EXPECT_EQ(racer.occupationId, 1);
        EXPECT_EQ(world.logs().Count(engine::LogLevel::Error, "no model for occupation"), 1);
    }
    EXPECT_EQ(EffectChildren(racer), effects);
    EXPECT_TRUE(racer.animators[1]->gameObject().activeSelf());
}

TEST(CharactorRoad, AMissingNpcContainerIsNamedAndTheRacerStillRuns) {
    for (const char* missing : {"patients", "robbers"}) {
        RacerWorld world;
        engine::GameObject& road = world.AddRoad(0);
        world.AddSegment(road, "general", -5, 400);
        // AddRoad has already made the containers, so the one under test is taken out before the
        // racer is added and looks for it. The loop must end right after the removal, since the
        // child reference is dead and the child list has changed.
        for (int i = 0; i < road.transform().childCount(); ++i) {
            engine::GameObject& child = road.transform().GetChild(i).gameObject();
            if (child.name() == missing) {
                world.scene().DestroyImmediate(child);
                break;
            }
        }
        Charactor& racer = world.AddPlayer(0, 0);
        world.Step();
        EXPECT_EQ(world.logs().Count(engine::LogLevel::Error,
                                     std::string("no \"") + missing + "\" below \"road0\""),
                  1);
        racer.isCanMove = true;
        // The error must not stop the racer: it still has to run from z 0 to beyond 6.
        EXPECT_TRUE(world.StepUntil([&] { return racer.transform().position().z > 6; }, 5))
            << missing;
    }
}

// Reads the collider, which decides whether the fire blocks. FireGO has an isTrigger field of its
// own, which records that a racer went through; the tests below depend on keeping the two apart.
bool IsTrigger(FireGO& fire) {
    return fire.gameObject().GetComponent<engine::BoxCollider>()->isTrigger();
}

TEST(CharactorFires, FirefighterMeetsSolidFiresOthersPassTriggers) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0);
    world.AddSegment(road, "general", -5, 100);
    FireGO& a = world.AddFire(road, 10);
    FireGO& b = world.AddFire(road, 20);
    FireGO& passed = world.AddFire(road, 30);
    // Both flags are set by hand to give the state a fire has after a racer went through it. The
    // field is the mark that a later change to firefighter has to respect.
    passed.isTrigger = true;
    passed.gameObject().GetComponent<engine::BoxCollider>()->setIsTrigger(true);
    Charactor& racer = world.AddPlayer(0, 0);
    // Set before the racer's first frame: the fires are looked up here already.
    racer.SetOccupation(0);
    EXPECT_FALSE(IsTrigger(a));
    EXPECT_FALSE(IsTrigger(b));
    EXPECT_TRUE(IsTrigger(passed));
    // Going from firefighter to another occupation and back flips the colliders of the unmarked
    // fires each time, with no frame in between.
    racer.SetOccupation(2);
    EXPECT_TRUE(IsTrigger(a));
    EXPECT_TRUE(IsTrigger(b));
    racer.SetOccupation(0);
    EXPECT_FALSE(IsTrigger(a));
    EXPECT_TRUE(IsTrigger(passed)) << "a fire passed through stays a trigger";
    // The passed fire stays in the list, and three changes of occupation have not entered any fire
    // twice.
    EXPECT_EQ(racer.roadFires().size(), 3u);
}

TEST(CharactorFires, PassingThroughAFireMarksIt) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0);
    world.AddSegment(road, "general", -5, 100);
    // The run stops just beyond z 6, so the fire at 4 has been crossed and the one at 40 has not
    // been reached.
    FireGO& near = world.AddFire(road, 4);
    FireGO& far = world.AddFire(road, 40);
    Charactor& racer = world.AddPlayer(0, 0);
    racer.SetOccupation(1);  // a doctor walks through the fires
    racer.isCanMove = true;
    ASSERT_TRUE(world.StepUntil([&] { return racer.transform().position().z > 6; }, 5));
    EXPECT_TRUE(near.isTrigger);
    EXPECT_FALSE(far.isTrigger);
    // A firefighter makes unmarked fires solid, so this change shows whether the mark protects the
    // crossed one.
    racer.SetOccupation(0);
    EXPECT_TRUE(IsTrigger(near));
    EXPECT_FALSE(IsTrigger(far));
}

TEST(CharactorFires, FirefighterWaterPutsOutTheFiresAhead) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0);
    world.AddSegment(road, "general", -5, 5);
    world.AddSegment(road, "fire", 0, 30);
    world.AddSegment(road, "general", 30, 30);
    // The fires stand at 7, 13 and 19, which is 7 + 6i in the check below. All lie on the fire
    // segment from 0 to 30, which the racer enters from z -1.
    std::vector<FireGO*> fires = {&world.AddFire(road, 7), &world.AddFire(road, 13),
                                  &world.AddFire(road, 19)};
    Charactor& racer = world.AddPlayer(0, -1);
    racer.SetOccupation(0);
    racer.isCanMove = true;
    int smokeSeen = 0;
    // Remembers which fires have been seen out, so that each position check happens once, at the
    // first sighting. Without it the check would run again after the racer has gone by and fail.
    bool wasOut[3] = {false, false, false};
    // The condition also does the watching: it looks at the fires and the smoke each time it is
    // asked, and ends the run at z 25, past the last fire.
    ASSERT_TRUE(world.StepUntil(
        [&] {
            for (int i = 0; i < 3; ++i) {
                // For the second fire, i is 1 and the limit is 7 + 6 - 0.5 = 12.5, half a unit
                // short of it.
                if (!wasOut[i] && !fires[i]->gameObject().activeSelf()) {
                    wasOut[i] = true;
                    // Each fire goes out before the racer gets to it.
                    EXPECT_LT(racer.transform().position().z, 7.0f + 6.0f * i - 0.5f)
                        << "fire " << i;
                }
            }
            // The highest count is kept, because smoke from the first fires may be gone by the end
            // of the run.
            smokeSeen = std::max(smokeSeen, CountActive(world.scene(), "fireman_smoke(Clone)"));
            return racer.transform().position().z > 25;
        },
        10))
        << "the firefighter was stopped at z " << racer.transform().position().z;
    // The check inside the run covers just the fires that went out; this one catches a fire that
    // never did.
    for (FireGO* fire : fires)
        EXPECT_FALSE(fire->gameObject().activeSelf());
    EXPECT_GE(smokeSeen, 1);
    world.StepSeconds(3);
    EXPECT_EQ(CountActive(world.scene(), "fireman_smoke(Clone)"), 0) << "the smoke removes itself";
}

// Two racers cross the line at z 10 on neighbouring roads. The bot starts 3 units ahead, so it
// takes first place with the win pose and the confetti, and the player comes second and ends idle.
TEST(CharactorFinish, RanksInOrderAndCelebratesTheWinner) {
    RacerWorld world;
    engine::GameObject& road0 = world.AddRoad(0, 0);
    engine::GameObject& road1 = world.AddRoad(1, 3.6f);
    for (engine::GameObject* road : {&road0, &road1}) {
        world.AddSegment(*road, "general", -5, 40);
        world.AddFinish(*road, 10);
    }
    Charactor& player = world.AddPlayer(0, 0);
    Charactor& bot = world.AddComputer(1, 3.6f, 3);  // ahead: it crosses first
    player.SetOccupation(0);
    bot.SetOccupation(0);
    // Both camera targets are set to the player first, so that it can be seen when they are let
    // go: not at the bot's finish, but at the player's.
    world.game().cineCamera1->Follow = player.transform();
    world.game().cineCamera1->LookAt = player.transform();
    player.isCanMove = bot.isCanMove = true;
    ASSERT_TRUE(world.StepUntil([&] { return bot.isReachEnd; }, 5));
    EXPECT_EQ(bot.ranking, 1);
    EXPECT_FALSE(bot.isCanMove);
    EXPECT_FLOAT_EQ(bot.runSpeed, 0);
    EXPECT_EQ(bot.charactorStatus, S::WIN_POSE);
    EXPECT_TRUE(world.game().cineCamera1->Follow) << "a computer racer leaves the camera alone";
    ASSERT_EQ(world.game().effects.size(), 1u);
    engine::GameObject& confetti = *world.game().effects[0];
    EXPECT_EQ(confetti.name(), "colour");
    // The confetti takes its x from the winner's road at 3.6, while its z is 200 and not that of
    // the finish line at 10.
    EXPECT_NEAR(confetti.transform().position().z, 200, 1e-3);
    EXPECT_NEAR(confetti.transform().position().x, 3.6f, 1e-3);

    ASSERT_TRUE(world.StepUntil([&] { return player.isReachEnd; }, 5));
    EXPECT_EQ(player.ranking, 2);
    EXPECT_EQ(player.charactorStatus, S::IDLE);
    EXPECT_FALSE(world.game().cineCamera1->Follow);
    EXPECT_FALSE(world.game().cineCamera1->LookAt);
    EXPECT_EQ(world.game().effects.size(), 1u) << "only the winner gets confetti";
    // The turn gets 0.6 s before it is checked. The racer ran towards +z, so a yaw of 180 degrees
    // means that it faces back the way it came.
    world.StepSeconds(0.6f);
    EXPECT_NEAR(player.transform().eulerAngles().y, 180, 0.5);
    EXPECT_EQ(world.game().gameStatus, GameStatus::READY_SETTLE);
}

TEST(CharactorFinish, ARacerThatNeverFinishesKeepsRankingOne) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 1);
    racer.isCanMove = true;
    world.StepSeconds(1);
    // The field reads 1 even though no place was earned, while GetRanking() gives 0 for the same
    // racer. The field alone therefore does not tell a winner from a racer still running;
    // isReachEnd does.
    EXPECT_EQ(racer.ranking, 1);
    EXPECT_FALSE(racer.isReachEnd);
    EXPECT_EQ(racer.GetRanking(), 0);
}

// The run has three stages: nobody may move, then just the bot, then the player too. A report in
// either of the first two would come from the wrong racer or too early.
TEST(CharactorEvents, ProgressIsReportedEveryMovingFrameByThePlayerOnly) {
    RacerWorld world;
    engine::GameObject& road0 = world.AddRoad(0, 0);
    engine::GameObject& road1 = world.AddRoad(1, 3.6f);
    world.AddSegment(road0, "general", -5, 100);
    world.AddSegment(road1, "general", -5, 100);
    Charactor& player = world.AddPlayer(0, 0);
    Charactor& bot = world.AddComputer(1, 3.6f, 0);
    player.SetOccupation(1);
    bot.SetOccupation(1);
    int reports = 0;
    engine::Ref<engine::Object> reported;
    engine::GameObject& listener = world.scene().CreateGameObject("listener");
    EventManager::Instance()->On(CTEventType::PLAYER_LVL_PROGRESS,
                                 CallBack(listener, "count", [&](const EventArgs& args) {
                                     ++reports;
                                     // A failed ASSERT_EQ leaves this callback and not the test,
                                     // which also keeps args[0] from being read when the list is
                                     // empty.
                                     ASSERT_EQ(args.size(), 1u);
                                     reported = ArgAs<engine::Ref<engine::Object>>(args[0]);
                                 }));
    world.Step(10);
    EXPECT_EQ(reports, 0) << "nothing before the racer may move";
    bot.isCanMove = true;
    world.Step(10);
    EXPECT_EQ(reports, 0);
    player.isCanMove = true;
    player.SetStatus(S::KICK, false);  // standing still in a locked status still reports
    world.Step(25);
    // One report for each of the 25 frames, neither skipped nor doubled. What it carries is the
    // player's transform, passed as a plain object reference.
    EXPECT_EQ(reports, 25);
    EXPECT_TRUE(reported == engine::Ref<engine::Object>(&player.transform()));
}

TEST(CharactorEvents, PlayerTintsTheSkyTowardsTheGroundColour) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("fire", 1);
    // The start colour is read after the racer was set up and right before the single frame, so
    // the expected step is counted from the colour that the frame really begins with.
    const engine::Color start = world.camera().backgroundColor;
    const engine::Color target = world.game().mainCamera->GetComponent<CameraColor>()->fire_color;
    world.Step();
    EXPECT_EQ(world.camera().clearFlags, engine::CameraClearFlags::SolidColor);
    const engine::Color expected = start + (target - start) * RacerWorld::kDt;
    EXPECT_NEAR(world.camera().backgroundColor.r, expected.r, 1e-5)
        << "one frame moves by the fraction dt";
    // Each frame closes the fraction dt of the gap that is left, so after 6 s about e^-6, or 0.25
    // %, of it remains. That is well inside the tolerance of 0.01.
    world.StepSeconds(6);  // also while the racer may not move
    EXPECT_NEAR(world.camera().backgroundColor.r, target.r, 0.01);
    EXPECT_NEAR(world.camera().backgroundColor.g, target.g, 0.01);
    (void)racer;
}

// The racer keeps the camera it tints between frames: a new camera object, or a colour table or
// camera taken off and put back, is the one tinted from the next frame on.
TEST(CharactorEvents, TheSkyFollowsANewCameraAndANewColourTable) {
    RacerWorld world;
    world.RacerOnGround("fire", 1);
    world.Step();
    engine::Camera& first = world.camera();
    engine::GameObject& other = world.scene().CreateGameObject("Other Camera");
    auto& camera = other.AddComponent<engine::Camera>();
    // From black towards pure red, one frame gives red 0 + (1 - 0) · dt, so the result can be
    // compared with kDt itself.
    camera.backgroundColor = {0, 0, 0, 1};
    other.AddComponent<CameraColor>().fire_color = {1, 0, 0, 1};
    world.game().mainCamera = other;
    // Taken before the frame, as the first camera was already tinted and is no longer at its
    // initial colour.
    const engine::Color firstBefore = first.backgroundColor;
    world.Step();
    EXPECT_EQ(first.backgroundColor, firstBefore) << "the old camera is left alone";
    EXPECT_FLOAT_EQ(camera.backgroundColor.r, RacerWorld::kDt);
    EXPECT_EQ(camera.backgroundColor.g, 0);

    // Without a colour table nothing is tinted; a new one is read from then on.
    world.scene().DestroyImmediate(*other.GetComponent<CameraColor>());
    const engine::Color untinted = camera.backgroundColor;
    world.Step(3);
    EXPECT_EQ(camera.backgroundColor, untinted);
    // The new table is green while the camera still has some red, so one frame must raise green
    // and lower red.
    other.AddComponent<CameraColor>().fire_color = {0, 1, 0, 1};
    world.Step();
    EXPECT_GT(camera.backgroundColor.g, 0) << "tinted towards the new table's colour";
    EXPECT_LT(camera.backgroundColor.r, untinted.r);

    // A camera taken off and put back: the new one is tinted.
    world.scene().DestroyImmediate(camera);
    // One frame runs with no camera on the object, so the racer has to get through the gap before
    // it finds the new one. From here on the reference to the old camera must not be used.
    world.Step();
    auto& again = other.AddComponent<engine::Camera>();
    again.backgroundColor = {0, 0, 0, 1};
    world.Step();
    EXPECT_FLOAT_EQ(again.backgroundColor.g, RacerWorld::kDt);
}

TEST(CharactorEvents, ComputerRacersLeaveTheSkyAlone) {
    RacerWorld world;
    world.RacerOnGround("fire", 1, /*player=*/false);
    const engine::Color start = world.camera().backgroundColor;
    // The clear flags are compared as well, because tinting also switches the camera to a solid
    // colour.
    const auto flags = world.camera().clearFlags;
    world.StepSeconds(1);
    EXPECT_EQ(world.camera().backgroundColor, start);
    EXPECT_EQ(world.camera().clearFlags, flags);
}

TEST(CharactorEvents, KickAndStabbingEndsFreeTheOccupation) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 2);
    engine::GameObject& road = *world.scene().Find("road0");
    RobberNpc& robber = world.AddRobber(road, 30, 40);
    // The robber is set by hand as the target of the kick, and the events are sent directly
    // without running frames. What changes is thus the work of the event handler and not of the
    // racer's update.
    racer.robberNpc = &robber;
    racer.isCanChgCharactor = false;
    racer.SetStatus(S::KICK, false);
    racer.gameObject().SendMessageUpwards("OnAnimationEventListener", std::string("kickLeg"));
    EXPECT_EQ(robber.status(), S::WASKICKED);
    // The hit itself does not release the lock; the event at the end of the kick does, and it also
    // returns the racer to idle.
    EXPECT_FALSE(racer.isCanChgCharactor);
    racer.gameObject().SendMessageUpwards("OnAnimationEventListener", std::string("kick_finish"));
    EXPECT_TRUE(racer.isCanChgCharactor);
    EXPECT_EQ(racer.charactorStatus, S::IDLE);

    racer.isCanChgCharactor = false;
    racer.SetStatus(S::STABBING, false);
    racer.gameObject().SendMessageUpwards("OnAnimationEventListener",
                                          std::string("stabbing_finish"));
    EXPECT_TRUE(racer.isCanChgCharactor);
    EXPECT_EQ(racer.charactorStatus, S::IDLE);

    // A kick whose robber is gone is dropped.
    world.scene().DestroyImmediate(robber.gameObject());
    // The racer's robberNpc was set to the robber that has just been destroyed, so the hit finds
    // no target. An event name that the racer does not know must change nothing either.
    racer.gameObject().SendMessageUpwards("OnAnimationEventListener", std::string("kickLeg"));
    racer.gameObject().SendMessageUpwards("OnAnimationEventListener", std::string("unknown"));
    EXPECT_EQ(racer.charactorStatus, S::IDLE);
}

TEST(CharactorEvents, ModelClipsRelayTheirEventsToTheRacer) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 2);
    racer.isCanMove = true;
    racer.isCanChgCharactor = false;
    racer.SetStatus(S::KICK, false);
    // The police kick clip ends with "kick_finish", relayed by the model's listener.
    ASSERT_TRUE(world.StepUntil([&] { return racer.isCanChgCharactor; }, 2));
    // Frames are running and the racer may move, so it can already have taken up another status
    // after the kick. The test therefore asks just that the kick is over.
    EXPECT_NE(racer.charactorStatus, S::KICK);
}

// Each case is a status and whether the player's race is over after one frame in it. COVERMONTH
// and KICK are passing states, so the race goes on.
class PlayerRaceEnd : public ::testing::TestWithParam<std::pair<S, bool>> {};

TEST_P(PlayerRaceEnd, EndsOnFinalPosesOnly) {
    const auto [status, ends] = GetParam();
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 1);
    racer.SetStatus(status, false);
    world.Step();
    EXPECT_EQ(world.game().gameStatus == GameStatus::READY_SETTLE, ends);
}

INSTANTIATE_TEST_SUITE_P(Statuses, PlayerRaceEnd,
                         ::testing::Values(std::pair{S::DIE, true}, std::pair{S::WIN_POSE, true},
                                           std::pair{S::LOSE_POSE, true}, std::pair{S::KICK, false},
                                           std::pair{S::COVERMONTH, false},
                                           std::pair{S::IDLE, false}));

TEST(PlayerRaceEndTest, ComputerDeathOrFinishDoesNotEndIt) {
    RacerWorld world;
    Charactor& bot = world.RacerOnGround("general", 1, /*player=*/false);
    bot.SetStatus(S::DIE, false);
    // The bot gets both triggers at once, death and the finish; the game must stay in its waiting
    // state through several frames.
    bot.isReachEnd = true;
    world.Step(5);
    EXPECT_EQ(world.game().gameStatus, GameStatus::WAITIING);
}

TEST(AnimatorCtrlTest, RecordsRootVelocityButNotOnEmptyFrames) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 0);
    auto* ctrl = racer.animator->gameObject().GetComponent<AnimatorCtrl>();
    ASSERT_NE(ctrl, nullptr);
    // A value that these clips cannot produce, so it shows whether a frame wrote to the field. It
    // has to outlast the empty frame and give way to zero in the next real one.
    ctrl->moveSpeed = {1, 2, 3};
    world.app().Step(0);
    EXPECT_EQ(ctrl->moveSpeed, engine::Vector3(1, 2, 3))
        << "a frame of zero duration changes nothing";
    world.Step();
    EXPECT_EQ(ctrl->moveSpeed, engine::Vector3(0, 0, 0)) << "the clips have no root motion";
    const engine::Vector3 model = racer.animator->transform().localPosition();
    world.StepSeconds(1);
    // The position is compared exactly, so even a slow drift over the second would fail.
    EXPECT_EQ(racer.animator->transform().localPosition(), model)
        << "animations never move the model";
}

}  // namespace
}  // namespace racer
