// Trigger enters and first contacts: delivered once, to both sides, with handles checked.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/engine/Random.h"
#include "platform/physics/CapsuleCollider.h"

using engine::Vector3;

namespace physicstest {
namespace {

class EventTest : public PhysicsFixture {
protected:
    /// A dropped body: a 0.5 box with a Rigidbody, `height` above the origin.
    engine::Rigidbody& Crate(std::string name, Vector3 position) {
        engine::GameObject& go = Create(std::move(name));
        go.transform().setPosition(position);
        go.AddComponent<engine::BoxCollider>().setSize(Vector3(0.5f, 0.5f, 0.5f));
        return go.AddComponent<engine::Rigidbody>();
    }
};

TEST_F(EventTest, DroppedBodyGetsOneCollisionEnterAndComesToRest) {
    auto& floor = Box("floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    auto& crate = Crate("crate", Vector3(0, 3, 0));
    auto& crateLog = crate.gameObject().AddComponent<ContactRecorder>();
    auto& floorLog = floor.gameObject().AddComponent<ContactRecorder>();
    StepSeconds(4.0f);
    EXPECT_EQ(crateLog.collisions, std::vector<std::string>{"floor"});
    EXPECT_EQ(floorLog.collisions, std::vector<std::string>{"crate"});
    EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(crate.velocity().y, 0.0f, 0.05f);
    // The collision seen by the crate: the floor below it, pushing up.
    EXPECT_TRUE(crateLog.lastCollision.collider == engine::Ref<engine::Collider>(floor));
    EXPECT_GT(crateLog.lastCollision.normal.y, 0.9f);
    EXPECT_NEAR(crateLog.lastCollision.point.y, 0.0f, 0.05f);
    EXPECT_FALSE(crateLog.lastCollision.rigidbody);
    EXPECT_TRUE(floorLog.lastCollision.rigidbody == engine::Ref<engine::Rigidbody>(crate));
}

TEST_F(EventTest, HeldBodyWithoutGravityAndCollisionsIsReleasedToFallAndHit) {
    Box("floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    engine::GameObject& viewer = Create("viewer");
    viewer.transform().setPosition(Vector3(0, 2, 0));
    auto& igniter = Crate("igniter", Vector3(0, 2, 1));
    igniter.transform().SetParent(&viewer.transform());
    igniter.useGravity = false;
    igniter.detectCollisions = false;
    auto& log = igniter.gameObject().AddComponent<ContactRecorder>();
    StepSeconds(1.0f);
    EXPECT_NEAR(igniter.transform().position().y, 2.0f, 1e-4f);
    EXPECT_FALSE(engine::Physics::Raycast(Vector3(0, 5, 1), Vector3(0, -1, 0), 4,
                                          engine::Physics::kAllLayers));
    // It follows its parent while held.
    viewer.transform().setPosition(Vector3(3, 2, 0));
    StepSeconds(0.5f);
    EXPECT_NEAR(igniter.transform().position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(igniter.transform().position().y, 2.0f, 1e-4f);
    // Released: it drops from where it is and reports its first contact once.
    igniter.useGravity = true;
    igniter.detectCollisions = true;
    StepSeconds(3.0f);
    EXPECT_EQ(log.collisions, std::vector<std::string>{"floor"});
    EXPECT_NEAR(igniter.transform().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(igniter.transform().position().x, 3.0f, 0.05f);
}

TEST_F(EventTest, EveryNewContactIsAnEnterAgain) {
    Box("floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
    auto& crate = Crate("crate", Vector3(0, 1, 0));
    auto& log = crate.gameObject().AddComponent<ContactRecorder>();
    StepSeconds(2.0f);
    ASSERT_EQ(log.collisions.size(), 1u);
    crate.setVelocity(Vector3(0, 6, 0));  // thrown up, lands again
    StepSeconds(3.0f);
    EXPECT_EQ(log.collisions.size(), 2u);
}

TEST_F(EventTest, BodyFallingThroughATriggerEntersItOnce) {
    auto& zone = Box("zone", Vector3(0, 0, 0), Vector3(4, 1, 4), "Untagged", "Default", true);
    auto& crate = Crate("crate", Vector3(0, 3, 0));
    auto& crateLog = crate.gameObject().AddComponent<ContactRecorder>();
    auto& zoneLog = zone.gameObject().AddComponent<ContactRecorder>();
    StepSeconds(2.0f);
    EXPECT_LT(crate.transform().position().y, -5.0f);  // a trigger does not hold it
    EXPECT_EQ(crateLog.triggers, std::vector<std::string>{"zone"});
    EXPECT_EQ(zoneLog.triggers, std::vector<std::string>{"crate"});
    EXPECT_TRUE(crateLog.collisions.empty());
}

TEST_F(EventTest, ControllerReentersAfterLeavingOrTheTriggerReturning) {
    auto& zone = Box("zone", Vector3(0, 1, 0), Vector3(2, 2, 2), "Untagged", "Default", true);
    auto& cc = Controller("walker", Vector3(0, 0, -3));
    auto& log = cc.gameObject().AddComponent<ContactRecorder>();
    Step(1);
    auto walk = [&](float dz) {
        for (int i = 0; i < 60; ++i) {
            cc.Move(Vector3(0, 0, dz / 60));
            Step(1);
        }
    };
    walk(3);  // into the zone
    EXPECT_EQ(log.triggers.size(), 1u);
    walk(3);   // out the far side
    walk(-3);  // back in
    EXPECT_EQ(log.triggers.size(), 2u);
    // Switched off and on while the walker is inside: a new enter.
    zone.setEnabled(false);
    Step(1);
    zone.setEnabled(true);
    Step(1);
    EXPECT_EQ(log.triggers.size(), 3u);
}

// Solid movers look only at the triggers near them; a crowd crossing still, moving, switched and
// re-flagged triggers on several layers, with a solid box among them, must enter exactly what
// and when it enters with every contact test taking Bullet's broadphase walk.
TEST_F(EventTest, TriggerEntersExactlyAsWithTheBroadphaseWalk) {
    // With a zone sweeping across the lanes, and without one (the still triggers' enters of a
    // mover standing still are then remembered between steps).
    auto run = [this](bool indexed, bool sweeping) {
        world().setQueryIndex(indexed);
        Box("floor", Vector3(0, -0.5f, 10), Vector3(12, 1, 30), "Untagged", "ground");
        std::vector<engine::BoxCollider*> zones;
        for (int i = 0; i < 12; ++i) {
            const std::string_view layer = i % 3 == 0 ? "ground" : "Default";
            zones.push_back(&Box("zone" + std::to_string(i),
                                 Vector3(float(i % 4) * 1.5f - 2.0f, 1, 2.0f + 1.5f * float(i)),
                                 Vector3(1.2f, 2, 0.6f + 0.1f * float(i % 3)), "Untagged", layer,
                                 true));
        }
        Box("post", Vector3(0.5f, 1, 9), Vector3(0.3f, 2, 0.3f));
        std::vector<std::vector<std::string>*> logs;
        // Three run through the zones; three stand in zones 7, 9 and 10 (blinking, re-flagged,
        // resized), whose enters must come as the zones change around them.
        const Vector3 starts[] = {{-2, 0.1f, 0},       {0, 0.1f, 0.5f},      {1.5f, 0.1f, 0},
                                  {2.5f, 0.1f, 12.5f}, {-0.5f, 0.1f, 15.5f}, {1, 0.1f, 17}};
        const Vector3 speeds[] = {{0.3f, 0, 3}, {-0.2f, 0, 3.5f}, {0, 0, 4}, {}, {}, {}};
        for (int i = 0; i < 6; ++i) {
            auto& cc = Controller("runner" + std::to_string(i), starts[i]);
            logs.push_back(&cc.gameObject().AddComponent<ContactRecorder>().triggers);
            DriveEachFrame(cc, speeds[i]);
        }
        std::vector<std::string> journal;
        for (int frame = 0; frame < 1800; ++frame) {
            // A zone sweeping across the lanes, one blinking, one turning solid for a while.
            if (sweeping)
                zones[4]->transform().setPosition(
                    Vector3(std::sin(float(frame) * 0.02f) * 3.0f, 1, 8));
            zones[7]->setEnabled(frame % 200 < 150);
            zones[9]->setIsTrigger(frame < 900 || frame > 1100);
            zones[10]->setSize(Vector3(frame % 300 < 100 ? 0.2f : 1.2f, 2, 0.7f));
            Step(1, kRaceDt);
            DrainTriggers(frame, logs, journal);
        }
        return journal;
    };
    for (bool sweeping : {true, false}) {
        SCOPED_TRACE(sweeping ? "sweeping" : "still");
        Restart();
        const std::vector<std::string> indexed = run(true, sweeping);
        Restart();
        const std::vector<std::string> walked = run(false, sweeping);
        EXPECT_EQ(indexed, walked);
        EXPECT_GT(indexed.size(), 10u);
        // The runners standing in the changing zones enter them again and again.
        EXPECT_GT(std::count_if(indexed.begin(), indexed.end(),
                                [](const std::string& e) {
                                    return e.find(":3>") != std::string::npos ||
                                           e.find(":4>") != std::string::npos ||
                                           e.find(":5>") != std::string::npos;
                                }),
                  5);
    }
}

// A controller's trigger test against a box zone decides plain meetings and misses from the
// shapes' geometry and leaves the rest to GJK: controllers of several sizes placed at random
// around zones of several sizes (thin ones with a smaller margin among them), on the faces,
// edges and corners' reach and a hair either side, some on the zone's own lines, near the
// origin and far from it, enter exactly when a Bullet test of every pair finds them inside.
TEST_F(EventTest, ControllersPlacedAroundZonesEnterAsBulletFindsThem) {
    auto run = [this](bool indexed) {
        world().setQueryIndex(indexed);
        const Vector3 far(0, -500, 0);
        struct Zone {
            Vector3 center, size;
        };
        const Zone zones[] = {{{0, 1, 0}, {2, 2, 4}},
                              {{-3.6f, 0.8f, 19}, {1.2f, 1.6f, 0.6f}},
                              {{312.5f, 4, 487.25f}, {3, 0.5f, 0.015f}}};
        struct Body {
            float radius, height;
        };
        const Body bodies[] = {{0.5f, 2}, {0.3f, 1.8f}, {0.25f, 0.5f}};
        engine::RandomStream random(7);
        std::vector<std::string> journal;
        int frame = 0;
        for (const Zone& z : zones) {
            Box("zone", z.center, z.size, "Untagged", "Default", true);
            for (const Body& b : bodies) {
                auto& cc = Controller("walker", far);
                cc.setRadius(b.radius);
                cc.setHeight(b.height);
                auto& log = cc.gameObject().AddComponent<ContactRecorder>();
                const Vector3 half = z.size * 0.5f;
                const float halfHeight = b.height * 0.5f;
                for (int i = 0; i < 600; ++i) {
                    // Per axis: inside, or just at the reach of a face (plus or minus a hair,
                    // or exactly), or on the zone's centre line.
                    Vector3 offset;
                    for (int axis = 0; axis < 3; ++axis) {
                        const float reach = half[axis] + (axis == 1 ? halfHeight : b.radius);
                        const float hair = random.Range(-0.004f, 0.004f);
                        const float side = random.value() < 0.5f ? -1.0f : 1.0f;
                        switch (random.Range(0, 4)) {
                            case 0:
                                offset[axis] = random.Range(-reach, reach);
                                break;
                            case 1:
                                offset[axis] = side * (reach + hair);
                                break;
                            case 2:
                                offset[axis] = side * reach;
                                break;
                            default:
                                offset[axis] = 0;
                                break;
                        }
                    }
                    // The controller's capsule sits one unit above its pivot.
                    cc.transform().setPosition(z.center + offset - cc.center());
                    Step(1, kRaceDt);
                    DrainTriggers(frame++, 0, log.triggers, journal);
                    cc.transform().setPosition(far);
                    Step(1, kRaceDt);
                }
                scene().DestroyImmediate(cc.gameObject());
                Step(1, kRaceDt);
            }
        }
        return journal;
    };
    Restart();
    const std::vector<std::string> indexed = run(true);
    Restart();
    const std::vector<std::string> walked = run(false);
    EXPECT_EQ(indexed, walked);
    // Many placements meet their zone, many do not.
    EXPECT_GT(indexed.size(), 1000u);
    EXPECT_LT(indexed.size(), 4400u);
}

// By the corner of a thin zone far from the origin GJK stops about 7 mm short of the nearest
// points of a ball-like controller 6 mm inside the zone's reach: Bullet finds no penetration,
// and neither may the geometry's shortcut.
TEST_F(EventTest, ControllerJustInsideAThinZonesCornerEntersAsBulletFindsIt) {
    auto entered = [this](bool indexed) {
        world().setQueryIndex(indexed);
        const Vector3 zone(312.5f, 4, 487.25f);
        Box("zone", zone, Vector3(3, 0.5f, 0.015f), "Untagged", "Default", true);
        auto& cc = Controller("walker", Vector3(0, -500, 0));
        cc.setRadius(0.25f);
        cc.setHeight(0.5f);
        auto& log = cc.gameObject().AddComponent<ContactRecorder>();
        cc.transform().setPosition(zone + Vector3(1.53695679f, 0.349273682f, -0.224731445f) -
                                   cc.center());
        Step(1, kRaceDt);
        return log.triggers.size();
    };
    Restart();
    const std::size_t indexed = entered(true);
    Restart();
    EXPECT_EQ(indexed, entered(false));
}

TEST_F(EventTest, CallbacksMayDestroyEitherSide) {
    // Two triggers entered in the same step; the first callback destroys the second trigger's
    // object and the walker's own recorder stays safe.
    auto& a = Box("a", Vector3(0, 1, 0), Vector3(2, 2, 2), "Untagged", "Default", true);
    auto& b = Box("b", Vector3(0, 1, 0.5f), Vector3(2, 2, 2), "Untagged", "Default", true);
    auto& cc = Controller("walker", Vector3(0, 0, 0.2f));
    auto& log = cc.gameObject().AddComponent<ContactRecorder>();
    engine::Ref<engine::GameObject> other(b.gameObject());
    engine::Ref<engine::GameObject> self(a.gameObject());
    log.onTrigger = [&](engine::Collider&) {
        if (engine::GameObject* o = other.get())
            scene().DestroyImmediate(*o);
        if (engine::GameObject* o = self.get())
            scene().DestroyImmediate(*o);
    };
    Step(2);
    EXPECT_EQ(log.triggers.size(), 1u);
    EXPECT_EQ(world().colliderCount(), 1u);
}

}  // namespace
}  // namespace physicstest
