// The autopilot's choices from the ground ahead of the racer.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "RacerWorld.h"
#include "racers/AutopilotPolicy.h"
#include "racers/Charactor.h"

namespace racer {
namespace {

// A road of touching segments, each given by its start and length: general from -5 to 10, fire 10
// to 20, patients 30 to 40, robbers 50 to 60, with general ground between them and up to 80. The
// racer starts as a doctor.
struct AutopilotScene {
    RacerWorld world;
    Charactor* racer = nullptr;
    AutopilotScene() {
        engine::GameObject& road = world.AddRoad(0);
        world.AddSegment(road, "general", -5, 15);
        world.AddSegment(road, "fire", 10, 10);
        world.AddSegment(road, "general", 20, 10);
        world.AddSegment(road, "patient", 30, 10);
        world.AddSegment(road, "general", 40, 10);
        world.AddSegment(road, "robber", 50, 10);
        world.AddSegment(road, "general", 60, 20);
        racer = &world.AddPlayer(0, 0);
        racer->SetOccupation(occupation::kDoctor);
        world.Step();
    }
    // Puts the racer at z and asks the policy without running a frame, so nothing moves the racer
    // between the placement and the answer.
    std::optional<int> At(AutopilotPolicy& policy, float z) {
        racer->transform().setPosition({0, 0.05f, z});
        return policy.Choose(*racer);
    }
};

TEST(AutopilotPolicyTest, RightSwitchesAheadOfEachHazard) {
    AutopilotScene s;
    AutopilotPolicy right(AutopilotMode::Right, 1, 8);
    // The fire starts at z 10. From 0 it is 10 units away and brings no choice; from 3 it is 7
    // away and does. In the same way the patients at 30 count from 24, and the robbers at 50 count
    // from 45 but not yet from 38.
    EXPECT_EQ(s.At(right, 0), std::nullopt) << "nothing ahead: keep the current occupation";
    EXPECT_EQ(s.At(right, 3), occupation::kFirefighter) << "fire 7 units ahead";
    EXPECT_EQ(s.At(right, 15), occupation::kFirefighter) << "on the fire";
    EXPECT_EQ(s.At(right, 24), occupation::kDoctor);
    EXPECT_EQ(s.At(right, 38), occupation::kDoctor) << "the current hazard comes first";
    EXPECT_EQ(s.At(right, 45), occupation::kPolice);
    EXPECT_EQ(s.At(right, 70), std::nullopt);
}

TEST(AutopilotPolicyTest, WrongNeverSuitsAndNoneNeverChanges) {
    AutopilotScene s;
    AutopilotPolicy wrong(AutopilotMode::Wrong);
    AutopilotPolicy none(AutopilotMode::None);
    // Each z is the middle of a hazard, paired with the occupation that suits it. The wrong policy
    // must still name a real occupation, 0 to 2, just not that one.
    const std::vector<std::pair<float, int>> hazards = {{15, 0}, {35, 1}, {55, 2}};
    for (const auto& [z, suited] : hazards) {
        const std::optional<int> w = s.At(wrong, z);
        ASSERT_TRUE(w.has_value());
        EXPECT_NE(*w, suited);
        EXPECT_GE(*w, 0);
        EXPECT_LT(*w, 3);
        EXPECT_EQ(s.At(none, z), std::nullopt);
    }
}

TEST(AutopilotPolicyTest, RandomRepeatsWithItsSeedAndHoldsPerSegment) {
    AutopilotScene s;
    // Each run builds a new policy and sets every position itself, so the seed is the one thing
    // that differs between runs. The -9 stands for no choice and cannot be mistaken for an
    // occupation.
    auto run = [&](std::uint64_t seed) {
        AutopilotPolicy policy(AutopilotMode::Random, seed);
        std::vector<int> picks;
        for (float z = 0; z < 70; z += 0.5f)
            picks.push_back(s.At(policy, z).value_or(-9));
        return picks;
    };
    const std::vector<int> a = run(11);
    EXPECT_EQ(a, run(11));
    int changes = 0;
    for (std::size_t i = 1; i < a.size(); ++i)
        changes += a[i] != a[i - 1];
    // The sampled way crosses seven segments with six borders between them, so one draw per
    // segment changes the pick at most six times. A draw per sample would change it far more often
    // over the 140 samples.
    EXPECT_LE(changes, 6) << "a choice holds while the same kind of ground is looked at";
    bool differs = false;
    // Another seed may give the same picks by chance, so up to eight are tried until one differs.
    for (std::uint64_t seed = 12; seed < 20 && !differs; ++seed)
        differs = run(seed) != a;
    EXPECT_TRUE(differs);
}

TEST(AutopilotPolicyTest, NothingWhileTheRacerIsLocked) {
    AutopilotScene s;
    AutopilotPolicy right(AutopilotMode::Right);
    s.racer->isCanChgCharactor = false;
    EXPECT_EQ(s.At(right, 15), std::nullopt);
    s.racer->isCanChgCharactor = true;
    // The racer still stands at z 15, on the fire, where At left it, so the same policy now has a
    // change to make from doctor to firefighter.
    right.Apply(*s.racer);
    EXPECT_EQ(s.racer->occupationId, occupation::kFirefighter);
}

TEST(AutopilotPolicyTest, ParsesItsModes) {
    EXPECT_EQ(ParseAutopilotMode("right"), AutopilotMode::Right);
    EXPECT_EQ(ParseAutopilotMode("wrong"), AutopilotMode::Wrong);
    EXPECT_EQ(ParseAutopilotMode("random"), AutopilotMode::Random);
    EXPECT_EQ(ParseAutopilotMode("none"), AutopilotMode::None);
    // Names match in exact case, and an empty one is no mode. The loop then checks that each mode
    // survives the way to text and back.
    EXPECT_EQ(ParseAutopilotMode("Right"), std::nullopt);
    EXPECT_EQ(ParseAutopilotMode(""), std::nullopt);
    for (auto m :
         {AutopilotMode::Right, AutopilotMode::Wrong, AutopilotMode::Random, AutopilotMode::None}) {
        EXPECT_EQ(ParseAutopilotMode(ToString(m)), m);
    }
}

}  // namespace
}  // namespace racer
