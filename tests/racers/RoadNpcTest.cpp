// What an NPC reports to its racer lands in the next frame's routine pass, whether or not game
// time runs, and is dropped with the NPC when it is switched off or torn down before then.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace racer
