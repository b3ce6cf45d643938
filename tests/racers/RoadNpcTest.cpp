// What an NPC reports to its racer lands in the next frame's routine pass, whether or not game
// time runs, and is dropped with the NPC when it is switched off or torn down before then. The
// rotation an NPC runs along follows its racer's heading.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "RacerWorld.h"
#include "platform/engine/GameObject.h"
#include "racers/Charactor.h"
#include "racers/RoadNpc.h"
#include "racers/RobberNpc.h"

namespace racer {
namespace {

enum class Before { Nothing, Paused, NpcDisabled, NpcDeactivated, NpcDestroyed, NpcDestroyedNow };

struct Case {
    std::string what;
    Before before;
    bool lands;
};

TEST(RoadNpcTest, AReportLandsInTheNextFrameUnlessItsNpcIsGone) {
    const std::vector<Case> cases = {
        {"plain", Before::Nothing, true},
        {"game time stopped", Before::Paused, true},
        {"NPC disabled", Before::NpcDisabled, false},
        {"NPC deactivated", Before::NpcDeactivated, false},
        {"NPC destroyed (at the frame's end, after the routines)", Before::NpcDestroyed, true},
        {"NPC destroyed at once", Before::NpcDestroyedNow, false},
    };
    for (const Case& c : cases) {
        RacerWorld world;
        engine::GameObject& road = world.AddRoad(0);
        world.AddSegment(road, "general", -5, 100);
        RobberNpc& robber = world.AddRobber(road, 80, 90);  // far out of reach: reports nothing
        Charactor& racer = world.AddPlayer(0, 0);
        world.Step();
        RoadNpc::ReportMeet(robber, engine::Ref<Charactor>(&racer), meettype::kRobber);
        EXPECT_EQ(racer.meetType, meettype::kNothing) << c.what << ": not at once";
        switch (c.before) {
            case Before::Nothing:
                break;
            case Before::Paused:
                world.app().timeScale = 0;
                break;
            case Before::NpcDisabled:
                robber.setEnabled(false);
                break;
            case Before::NpcDeactivated:
                robber.gameObject().SetActive(false);
                break;
            case Before::NpcDestroyed:
                world.scene().Destroy(robber.gameObject());
                break;
            case Before::NpcDestroyedNow:
                world.scene().DestroyImmediate(robber.gameObject());
                break;
        }
        world.Step();
        EXPECT_EQ(racer.meetType, c.lands ? meettype::kRobber : meettype::kNothing) << c.what;
        racer.meetType = meettype::kNothing;
        world.Step(3);
        EXPECT_EQ(racer.meetType, meettype::kNothing) << c.what << ": once only";
    }
}

// The heading an NPC runs along is worked out again exactly when the racer's heading changes its
// bits: each answer in a run of headings equals a fresh LookRotation.
TEST(RoadNpcTest, HeadingAnswersAsAFreshLookRotationThroughAnyRunOfHeadings) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<engine::Vector3> run{
        {0, 0, 1},
        {0, 0, 1},
        {0, 0, -1},
        {0, 0, -1},
        {0.0f, 0, 1},
        {-0.0f, 0, 1},  // a signed zero: same value, other bits
        {0.3f, 0, 0.9f},
        {0.3f, 0, 0.9000001f},  // each component changing alone
        {0.3000001f, 0, 0.9000001f},
        {0.3000001f, 0.1f, 0.9000001f},
        {0, 1, 0},  // along the up hint
        {0, 0, 0},  // no heading
        {nan, 0, 1},
        {nan, 0, 1},
        {0, 0, 1},
    };
    RoadNpc::Heading heading;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const engine::Quaternion want = engine::LookRotation(run[i], {0, 1, 0});
        const engine::Quaternion got = heading.Along(run[i]);
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "heading " << i;
    }
}

}  // namespace
}  // namespace racer
