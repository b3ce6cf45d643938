// A remembered world position against the transform's own, bit for bit, through changes of the
// transform and of each of its ancestors; an NPC standing still sees its racer from where its
// container was carried.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RacerWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "racers/Charactor.h"
#include "racers/PositionWatch.h"
#include "racers/RobberNpc.h"

namespace racer {
namespace {

bool SameBits(const engine::Vector3& a, const engine::Vector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PositionWatchTest, FollowsEveryChangeUpTheChain) {
    RacerWorld world;
    engine::Scene& scene = world.scene();
    engine::Transform& top = scene.CreateGameObject("top").transform();
    engine::Transform& middle = scene.CreateGameObject("middle", &top).transform();
    engine::Transform& other = scene.CreateGameObject("other").transform();
    engine::Transform& t = scene.CreateGameObject("npc", &middle).transform();
    t.setLocalPosition({1, 2, 3});
    struct Change {
        std::string what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"as made", [] {}},
        {"nothing", [] {}},
        {"moved",
         [&] {
             t.setLocalPosition({1, 2, 4});
         }},
        {"same place written again",
         [&] {
             t.setLocalPosition({1, 2, 4});
         }},
        {"turned only",
         [&] {
             t.setLocalRotation(engine::EulerDegrees({0, 90, 0}));
         }},
        {"parent moved",
         [&] {
             middle.setLocalPosition({0, 0, -5});
         }},
        {"parent turned",
         [&] {
             middle.setLocalRotation(engine::EulerDegrees({0, 30, 0}));
         }},
        {"root moved",
         [&] {
             top.setPosition({7, 0, 0});
         }},
        {"root scaled",
         [&] {
             top.setLocalScale({2, 2, 2});
         }},
        {"an unrelated object moved",
         [&] {
             other.setPosition({9, 9, 9});
         }},
        {"moved to another parent", [&] { t.SetParent(&other, false); }},
        {"new parent moved",
         [&] {
             other.setPosition({-3, 1, 0});
         }},
        {"old parent moved",
         [&] {
             middle.setLocalPosition({4, 4, 4});
         }},
        {"taken to the root", [&] { t.SetParent(nullptr, false); }},
    };
    PositionWatch watch;
    for (const Change& change : changes) {
        change.apply();
        EXPECT_TRUE(SameBits(watch.Of(t), t.position())) << change.what;
        EXPECT_TRUE(SameBits(watch.Of(t), t.position())) << change.what << ", asked again";
    }
    // Forgotten, it reads another transform afresh.
    watch.Forget();
    EXPECT_TRUE(SameBits(watch.Of(middle), middle.position()));
}

// A robber out of reach is carried (with its container) to just ahead of the running officer:
// it reacts at once, from where it now stands.
TEST(PositionWatchTest, AStandingRobberCarriedIntoReachReactsFromItsNewPlace) {
    RacerWorld world;
    engine::GameObject& road = world.AddRoad(0);
    world.AddSegment(road, "robber", -5, 100);
    RobberNpc& robber = world.AddRobber(road, 60, 80);
    Charactor& racer = world.AddPlayer(0, 0);
    racer.SetOccupation(occupation::kPolice);
    world.Step();
    racer.isCanMove = true;
    world.StepSeconds(0.5f);
    ASSERT_EQ(racer.meetType, meettype::kNothing);
    engine::Transform* container = robber.transform().parent();
    ASSERT_NE(container, nullptr);
    const float gap = robber.transform().position().z - racer.transform().position().z;
    container->setPosition(container->position() - engine::Vector3(0, 0, gap - 6));
    world.Step(2);
    EXPECT_EQ(racer.meetType, meettype::kRobber);
    EXPECT_EQ(robber.status(), CharactorStatus::RUN);
}

}  // namespace
}  // namespace racer
