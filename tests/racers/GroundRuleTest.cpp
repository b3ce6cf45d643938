// The ground rule: speed, status and road type from the ground kind under the racer, its
// occupation and its meeting state, checked over every combination against the rule's table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "RacerWorld.h"
#include "racers/Charactor.h"

namespace racer {
namespace {

constexpr float kPrevSpeed = 1.5f;
constexpr auto kPrevStatus = CharactorStatus::WALK_DANCE;  // a status no row produces
constexpr int kPrevRoadType = -7;

enum class Speed { Value, Unchanged, EaseTo4 };

struct Row {
    std::string tag;
    std::vector<int> occupations;  // empty: any
    std::optional<int> meet;       // nullopt: any
    bool meetNot = false;          // the row reads "not <meet>"
    Speed speed;
    float value;
    std::optional<CharactorStatus> status;  // nullopt: unchanged
    std::optional<int> roadType;            // nullopt: unchanged
};

// The rule as a table, first matching row wins.
const std::vector<Row>& Table() {
    using S = CharactorStatus;
    static const std::vector<Row> rows = {
        {"general", {}, std::nullopt, false, Speed::Value, 4, S::WALK, 0},
        {"fire", {0}, std::nullopt, false, Speed::Value, 8, S::RUN, 3},
        {"fire", {1, 2}, std::nullopt, false, Speed::Value, 2, S::COVERMONTH, 3},
        {"fire", {-1}, std::nullopt, false, Speed::Unchanged, 0, std::nullopt, 3},
        {"patient", {1}, 0, false, Speed::Value, 8, S::RUN, 1},
        {"patient", {1}, 0, true, Speed::Value, 4, S::WALK, 1},
        {"patient", {0, 2}, 0, false, Speed::Value, 2, S::COVERMONTH, 1},
        {"patient", {0, 2}, 0, true, Speed::Value, 4, S::WALK, 1},
        {"patient", {-1}, std::nullopt, false, Speed::Unchanged, 0, std::nullopt, 1},
        {"robber", {0, 1}, 1, false, Speed::Value, -2, S::AFRAIDBACK, 2},
        {"robber", {0, 1}, 1, true, Speed::Value, 4, S::WALK, 2},
        {"robber", {2}, 1, false, Speed::Value, 8, S::RUN, 2},
        {"robber", {2}, 1, true, Speed::EaseTo4, 0, S::WALK, 2},
        {"robber", {-1}, std::nullopt, false, Speed::Unchanged, 0, std::nullopt, 2},
        // A tag outside the four kinds changes nothing, the road type included.
        {"Untagged", {}, std::nullopt, false, Speed::Unchanged, 0, std::nullopt, std::nullopt},
    };
    return rows;
}

const Row& Lookup(const std::string& tag, int occ, int meet) {
    for (const Row& row : Table()) {
        if (row.tag != tag)
            continue;
        if (!row.occupations.empty() &&
            std::find(row.occupations.begin(), row.occupations.end(), occ) == row.occupations.end())
            continue;
        if (row.meet && ((meet == *row.meet) == row.meetNot))
            continue;
        return row;
    }
    static const Row none{};
    ADD_FAILURE() << "no row for " << tag << " " << occ << " " << meet;
    return none;
}

class GroundRule : public ::testing::TestWithParam<std::tuple<std::string, int, int>> {};

TEST_P(GroundRule, FollowsTheTable) {
    const auto& [tag, occ, meet] = GetParam();
    RacerWorld world;
    Charactor& racer = world.RacerOnGround(tag, occ);
    racer.runSpeed = kPrevSpeed;
    racer.SetStatus(kPrevStatus, false);
    racer.onRoadType = kPrevRoadType;
    racer.meetType = meet;
    racer.isCanMove = true;
    world.Step();

    const Row& row = Lookup(tag, occ, meet);
    switch (row.speed) {
        case Speed::Value:
            EXPECT_FLOAT_EQ(racer.runSpeed, row.value);
            break;
        case Speed::Unchanged:
            EXPECT_FLOAT_EQ(racer.runSpeed, kPrevSpeed);
            break;
        case Speed::EaseTo4:
            EXPECT_FLOAT_EQ(racer.runSpeed, kPrevSpeed + (4 - kPrevSpeed) * RacerWorld::kDt);
            break;
    }
    EXPECT_EQ(racer.charactorStatus, row.status.value_or(kPrevStatus));
    EXPECT_EQ(racer.onRoadType, row.roadType.value_or(kPrevRoadType));
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, GroundRule,
    ::testing::Combine(::testing::Values("general", "fire", "patient", "robber", "Untagged"),
                       ::testing::Values(-1, 0, 1, 2), ::testing::Values(-1, 0, 1)),
    [](const auto& testCase) {
        const int occ = std::get<1>(testCase.param);
        const int meet = std::get<2>(testCase.param);
        return std::get<0>(testCase.param) + "_occ" + (occ < 0 ? "None" : std::to_string(occ)) +
               "_meet" + (meet < 0 ? "None" : std::to_string(meet));
    });

TEST(GroundRuleEdges, OffTheGroundStopsAndIdles) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0);
    world.AddSegment(road, "general", -5, 10);
    Charactor& racer = world.AddPlayer(0, 0);
    racer.SetOccupation(0);
    racer.transform().setPosition({0, 3, 20});  // in the air, far from any ground
    racer.runSpeed = 6;
    racer.SetStatus(CharactorStatus::RUN, false);
    racer.isCanMove = true;
    world.Step();
    EXPECT_FLOAT_EQ(racer.runSpeed, 0);
    EXPECT_EQ(racer.charactorStatus, CharactorStatus::IDLE);
}

class LockedStatus : public ::testing::TestWithParam<CharactorStatus> {};

TEST_P(LockedStatus, HoldsTheRacerStillOnAnyGround) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 1);
    racer.SetStatus(GetParam(), false);
    racer.onRoadType = kPrevRoadType;
    racer.runSpeed = 5;
    racer.isCanMove = true;
    const float z = racer.transform().position().z;
    world.Step(30);
    EXPECT_FLOAT_EQ(racer.runSpeed, 0);
    EXPECT_EQ(racer.charactorStatus, GetParam());
    EXPECT_EQ(racer.onRoadType, kPrevRoadType);
    EXPECT_NEAR(racer.transform().position().z, z, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(DieKickStabbing, LockedStatus,
                         ::testing::Values(CharactorStatus::DIE, CharactorStatus::KICK,
                                           CharactorStatus::STABBING));

TEST(GroundRuleEdges, MovesAlongItsRoadLineAtItsSpeed) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0, 2.0f);
    world.AddSegment(road, "general", -5, 100);
    Charactor& racer = world.AddPlayer(2.4f, 0);  // a little off the road's line
    racer.SetOccupation(1);
    racer.isCanMove = true;
    world.StepSeconds(2);
    const engine::Vector3 p = racer.transform().position();
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_NEAR(p.z, 8.0f, 0.1f);  // 2 s at 4 units per second
    EXPECT_NEAR(p.y, 0.0f, 0.1f);  // standing on the ground
}

// The line is the road's world x: a racer below an offset parent whose own local x equals the
// road's x is still off the line and put back on it.
TEST(GroundRuleEdges, ARacerBelowAnOffsetParentReturnsToTheLineInWorldSpace) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0, 2.0f);
    world.AddSegment(road, "general", -5, 100);
    engine::GameObject& holder = world.scene().CreateGameObject("holder");
    holder.transform().setPosition({1, 0, 0});
    Charactor& racer = world.AddPlayer(3.0f, 0);
    racer.transform().SetParent(&holder.transform(), true);  // local x 2, world x 3
    racer.SetOccupation(1);
    racer.isCanMove = true;
    world.StepSeconds(1);
    const engine::Vector3 p = racer.transform().position();
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(racer.transform().localPosition().x, 1.0f);
    EXPECT_NEAR(p.z, 4.0f, 0.1f);
}

TEST(GroundRuleEdges, BacksOffWithANegativeSpeed) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("robber", 0);
    racer.meetType = 1;
    racer.isCanMove = true;
    world.StepSeconds(1);
    EXPECT_EQ(racer.charactorStatus, CharactorStatus::AFRAIDBACK);
    EXPECT_NEAR(racer.transform().position().z, -2.0f, 0.1f);
}

// A racer asks for its heading at every probe and move: turned about mid-run, it runs back
// from the next frame on, and its ground probe follows a tilt.
TEST(GroundRuleEdges, ARacerTurnedMidRunRunsAlongItsNewHeading) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 1);
    racer.isCanMove = true;
    world.StepSeconds(1);
    const float ahead = racer.transform().position().z;
    EXPECT_NEAR(ahead, 4.0f, 0.1f);
    racer.transform().setRotation(engine::EulerDegrees({0, 180, 0}));
    world.StepSeconds(0.5f);
    EXPECT_NEAR(racer.transform().position().z, ahead - 2.0f, 0.1f);
    // Lying on its side the probe runs along the ground's top: nothing is hit, so it stops.
    racer.transform().setRotation(engine::EulerDegrees({0, 180, 90}));
    world.Step();
    EXPECT_EQ(racer.runSpeed, 0.0f);
    EXPECT_EQ(racer.charactorStatus, CharactorStatus::IDLE);
}

}  // namespace
}  // namespace racer
