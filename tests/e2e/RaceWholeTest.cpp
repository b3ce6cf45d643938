// Whole races on the real maps through the game scene: the suited occupation wins by crossing
// fires, treating patients and kicking robbers; a wrong one on a robber segment is caught.
#include <gtest/gtest.h>

#include "RaceWorld.h"
#include "core/Game.h"
#include "racers/Charactor.h"

namespace racer {
namespace {

// Plays whole races through RaceWorld, with an autopilot choosing the player's occupation, and
// judges the counters that Run returns. This shared check describes a race run with suited
// choices: every obstacle kind was met and dealt with, and each treatment or kick happened once
// per patient or robber. The tests below differ in the autopilot's mode: none at all for the level
// check, then right, wrong and random choices. Each race gets its own world, built and destroyed
// around it.
void ExpectCleanRun(const RaceOutcome& r, const std::string& label) {
    EXPECT_TRUE(r.finished) << label;
    EXPECT_FALSE(r.died) << label;
    EXPECT_TRUE(r.settled) << label;
    EXPECT_GT(r.firesOnRoad, 0) << label;
    EXPECT_EQ(r.firesOut, r.firesOnRoad) << label << ": its water puts out every fire of its road";
    EXPECT_GE(r.smokeSeen, 1) << label;
    EXPECT_GE(r.patientsTreated, 1) << label;
    EXPECT_EQ(r.stabbings, r.patientsTreated) << label;
    EXPECT_GE(r.robbersKicked, 1) << label;
    EXPECT_EQ(r.kicks, r.robbersKicked) << label;
    EXPECT_GE(r.cloudsSeen, 1) << label;
}

TEST(RaceWholeTest, TheLevelIsBuiltFromTheMap) {
    RaceWorld world(3, 2);
    Game& game = world.game();
    ASSERT_EQ(game.players.size(), 3u);
    EXPECT_EQ(game.currentMap(), 2);
    for (int k = 0; k < 3; ++k) {
        auto* racer = game.players[k]->GetComponent<Charactor>();
        ASSERT_NE(racer, nullptr);
        EXPECT_EQ(racer->id, k);
        // Racer 0 is the player; the other two are driven by the game.
        EXPECT_EQ(racer->isAI, k != 0);
        EXPECT_EQ(racer->animators.size(), 3u);
        EXPECT_FALSE(racer->isCanMove);
    }
    // Start is not called here, so the game is never set to GAMING and the racers must still be
    // idle after all these frames.
    world.Step(300);
    for (int k = 0; k < 3; ++k) {
        auto* racer = game.players[k]->GetComponent<Charactor>();
        EXPECT_NE(racer->roadTransform(), nullptr);
        EXPECT_FALSE(racer->roadFires().empty());
        EXPECT_EQ(racer->charactorStatus, CharactorStatus::IDLE) << "held at the start";
    }
    if (world.logs() != nullptr) {
        EXPECT_EQ(world.logs()->Count(engine::LogLevel::Error), 0);
    }
}

TEST(RaceWholeTest, RightOccupationsWinMostRacesOnEveryMap) {
    int wins = 0, races = 0;
    for (int level = 1; level <= 3; ++level) {
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
            // Gives each of the six races a different seed: map 1 with seed 1 runs on 32, map 3
            // with seed 2 on 65.
            RaceWorld world(seed * 31 + level, level);
            const RaceOutcome r = world.Run(AutopilotMode::Right);
            const std::string label =
                "map " + std::to_string(level) + " seed " + std::to_string(seed);
            ExpectCleanRun(r, label);
            EXPECT_EQ(world.game().gameStatus, GameStatus::SETTLE) << label;
            // The reports are counted by the listener RaceWorld adds when there is no display;
            // with a display the counter stays at zero.
            if (!RaceWorld::HasDisplay()) {
                EXPECT_GE(world.progressReports(), r.frames - 1)
                    << label << ": progress every frame";
            }
            ++races;
            wins += r.ranking == 1;
        }
    }
    // Three maps with two seeds make six races, so at least five must be won.
    EXPECT_GE(wins, races - 1) << wins << " wins in " << races;
}

TEST(RaceWholeTest, WrongOccupationIsCaughtOnTheRobberSegment) {
    for (std::uint64_t seed : {5u, 6u}) {
        RaceWorld world(seed, 1);
        const RaceOutcome r = world.Run(AutopilotMode::Wrong);
        EXPECT_FALSE(r.finished);
        EXPECT_TRUE(r.died);
        EXPECT_TRUE(r.readySettleAtCatch) << "the race ends at the catch";
        EXPECT_TRUE(r.settled);
        EXPECT_EQ(r.kicks, 0);
        EXPECT_EQ(r.stabbings, 0);
        EXPECT_EQ(r.patientsTreated, 0);
        EXPECT_EQ(r.firesOut, 0) << "no firefighter ever crossed the fires";
    }
}

TEST(RaceWholeTest, SameSeedSameRace) {
    auto run = [] {
        RaceWorld world(9, 3);
        const RaceOutcome r = world.Run(AutopilotMode::Random);
        // The position is compared exactly, so even a tiny drift between two simulations of the
        // same seed fails the test.
        return std::make_tuple(r.frames, r.finished, r.ranking, r.died, r.firesOut, r.kicks,
                               r.stabbings, world.player().transform().position().z);
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace racer
