// A racer's remembered forward and up axes against the transform's own, bit for bit, through
// turns, rewrites of the same rotation, signed zeros, reparenting and a turning parent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RacerWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "racers/Charactor.h"
#include "racers/FacingAxes.h"

namespace racer {
namespace {

bool SameBits(const engine::Vector3& a, const engine::Vector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FacingAxesTest, FollowsEveryChangeOfTheWorldRotation) {
    RacerWorld world;
    engine::Transform& parent = world.scene().CreateGameObject("parent").transform();
    engine::Transform& t = world.scene().CreateGameObject("racer").transform();
    struct Change {
        std::string what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"unturned", [] {}},
        {"turned",
         [&] {
             t.setRotation(engine::EulerDegrees({0, 90, 0}));
         }},
        {"moved only",
         [&] {
             t.setPosition({1, 2, 3});
         }},
        {"same turn again",
         [&] {
             t.setRotation(engine::EulerDegrees({0, 90, 0}));
         }},
        {"tilted",
         [&] {
             t.setLocalRotation(engine::EulerDegrees({30, 180, 10}));
         }},
        {"last bit changed",
         [&] {
             engine::Quaternion q = t.localRotation();
             q.x = std::nextafter(q.x, 1.0f);
             t.setLocalRotation(q);
         }},
        {"signed zeros", [&] { t.setLocalRotation(engine::Quaternion(-1, -0.0f, 0, -0.0f)); }},
        {"parented", [&] { t.SetParent(&parent, false); }},
        {"parent turned",
         [&] {
             parent.setRotation(engine::EulerDegrees({0, -45, 0}));
         }},
        {"parent tilted",
         [&] {
             parent.setRotation(engine::EulerDegrees({20, -45, 5}));
         }},
        {"back at the root", [&] { t.SetParent(nullptr, false); }},
        {"root turned back", [&] { t.setLocalRotation(engine::Quaternion(-1, -0.0f, 0, -0.0f)); }},
    };
    FacingAxes axes;
    for (const Change& change : changes) {
        change.apply();
        for (int ask = 0; ask < 2; ++ask) {  // a second ask must not drift either
            axes.Refresh(t);
            EXPECT_TRUE(SameBits(axes.forward(), t.forward())) << change.what;
            EXPECT_TRUE(SameBits(axes.up(), t.up())) << change.what;
        }
    }
}

// A racer asks for its heading at every probe and move: turned about mid-run, it runs back
// from the next frame on, and its ground probe follows a tilt.
TEST(FacingAxesTest, ARacerTurnedMidRunRunsAlongItsNewHeading) {
    RacerWorld world;
    Charactor& racer = world.RacerOnGround("general", 1);
    racer.isCanMove = true;
    world.StepSeconds(1);
    const float ahead = racer.transform().position().z;
    EXPECT_NEAR(ahead, 4.0f, 0.1f);
    racer.transform().setRotation(engine::EulerDegrees({0, 180, 0}));
    world.StepSeconds(0.5f);
    EXPECT_NEAR(racer.transform().position().z, ahead - 2.0f, 0.1f);
    EXPECT_EQ(racer.forwardAxis(), racer.transform().forward());
    // Lying on its side the probe runs along the ground's top: nothing is hit, so it stops.
    racer.transform().setRotation(engine::EulerDegrees({0, 180, 90}));
    world.Step();
    EXPECT_EQ(racer.runSpeed, 0.0f);
    EXPECT_EQ(racer.charactorStatus, CharactorStatus::IDLE);
}

}  // namespace
}  // namespace racer
