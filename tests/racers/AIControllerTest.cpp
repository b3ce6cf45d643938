// The computer driver: its first draw, its think time, the bias on hazard segments and locks.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "RacerWorld.h"
#include "racers/AIController.h"
#include "racers/Charactor.h"

namespace racer {
namespace {

// One computer racer with its driver on road 1, whose single segment carries the tag under test.
// The segment runs from z -5 to 1995, so a racer starting at 0 stays on one kind of ground for the
// whole test. One frame has passed before a test reads the racer.
struct AiScene {
    RacerWorld world;
    Charactor* racer = nullptr;
    AIController* driver = nullptr;

    AiScene(std::uint64_t seed, std::string_view tag) : world(seed) {
        engine::GameObject& road = world.AddRoad(1);
        world.AddSegment(road, tag, -5, 2000);
        racer = &world.AddComputer(1, 0, 0, /*withDriver=*/true);
        driver = racer->gameObject().GetComponent<AIController>();
        world.Step();
    }
};

TEST(AIControllerTest, StartsAsFirefighterOrDoctorAndWaitsForTheStart) {
    std::set<int> firsts;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        AiScene s(seed, "general");
        const int first = s.racer->occupationId;
        EXPECT_TRUE(first == occupation::kFirefighter || first == occupation::kDoctor) << first;
        firsts.insert(first);
        // Eight seconds are more than twice the longest think time of 3 s, so a count of zero
        // comes from the racer not being allowed to move, not from a short wait.
        s.world.StepSeconds(8);
        EXPECT_EQ(s.racer->occupationId, first) << "no decision before the racer may move";
        EXPECT_EQ(s.driver->decisionCount(), 0);
    }
    // Over the ten seeds both occupations must turn up; a driver with a fixed first choice would
    // pass the loop and fail here.
    EXPECT_EQ(firsts.size(), 2u);
}

TEST(AIControllerTest, DecisionsAreMoreThanTheThinkTimeApart) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        AiScene s(seed, "general");
        const float think = s.driver->thinkTime();
        EXPECT_GE(think, 2.0f);
        EXPECT_LE(think, 3.0f);
        s.racer->isCanMove = true;
        std::vector<double> times;
        int seen = s.driver->decisionCount();
        std::set<int> occupations;
        const double end = s.world.app().time + 40;
        while (s.world.app().time < end) {
            s.world.Step();
            // The counter is polled after every frame, so each change is paired with the time and
            // occupation of that decision.
            if (s.driver->decisionCount() != seen) {
                seen = s.driver->decisionCount();
                times.push_back(s.driver->lastThinkTime());
                occupations.insert(s.racer->occupationId);
            }
        }
        EXPECT_FLOAT_EQ(s.driver->thinkTime(), think) << "fixed for the racer's life";
        // The bounds follow from 40 s and a think time of 2 to 3 s. At 3 s about 13 decisions fit,
        // and 12 leaves slack for frame rounding. At 2 s, 21 decisions would need 20 gaps of more
        // than 2 s, which is longer than the run, so 20 is the most.
        ASSERT_GE(times.size(), 12u);
        EXPECT_LE(times.size(), 20u);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_GT(times[i] - times[i - 1], think);
        EXPECT_EQ(occupations.count(occupation::kPolice), 0u)
            << "general ground never draws police";
    }
}

struct Keeper {
    const char* tag;
    int suited;
};

class AIControllerKeeps : public ::testing::TestWithParam<Keeper> {};

// The racer starts in the suited occupation and must still have it after at least eight decisions,
// so the driver has to keep it on purpose and not by a lucky draw.
TEST_P(AIControllerKeeps, TheSuitedOccupationOnItsSegment) {
    AiScene s(3, GetParam().tag);
    s.racer->SetOccupation(GetParam().suited);
    s.racer->isCanMove = true;
    s.world.StepSeconds(30);
    EXPECT_GE(s.driver->decisionCount(), 8);
    EXPECT_EQ(s.racer->occupationId, GetParam().suited);
}

INSTANTIATE_TEST_SUITE_P(Hazards, AIControllerKeeps,
                         ::testing::Values(Keeper{"patient", 1}, Keeper{"robber", 2},
                                           Keeper{"fire", 0}));

TEST(AIControllerTest, FindsTheSuitedOccupationOnAHazardSegment) {
    int found = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        AiScene s(seed, "robber");
        s.racer->isCanMove = true;
        // With think times of up to 3 s, 20 s hold about six decisions. Missing police six times
        // in a row has a chance of 0.51^6, about 2 %, so five of six seeds leaves room for one
        // miss.
        s.world.StepSeconds(20);
        if (s.racer->occupationId == occupation::kPolice)
            ++found;
    }
    EXPECT_GE(found, 5) << "each decision picks police with chance 49/100 and then keeps it";
}

TEST(AIControllerTest, LockedRacerIsDecidedForButNotChanged) {
    AiScene s(5, "robber");
    const int first = s.racer->occupationId;
    // The lock stops the change but not the thinking: the count must rise while the occupation
    // stays. On robber ground an unlocked racer would very likely have become police by then.
    s.racer->isCanChgCharactor = false;
    s.racer->isCanMove = true;
    s.world.StepSeconds(20);
    EXPECT_GE(s.driver->decisionCount(), 5);
    EXPECT_EQ(s.racer->occupationId, first);
}

TEST(AIControllerTest, StopsDecidingAtTheFinish) {
    AiScene s(2, "general");
    s.racer->isCanMove = true;
    s.world.StepSeconds(5);
    // isCanMove stays true, so reaching the end has to stop the decisions by itself. The 10 s that
    // follow are more than three think times.
    s.racer->isReachEnd = true;
    const int made = s.driver->decisionCount();
    s.world.StepSeconds(10);
    EXPECT_EQ(s.driver->decisionCount(), made);
}

}  // namespace
}  // namespace racer
