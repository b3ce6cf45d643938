// The physics step: what a sync may skip and must still see, and trigger enters of movers that
// come out of open space.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

using engine::Physics;
using engine::Vector3;

namespace physicstest {
namespace {

class StepTest : public PhysicsFixture {};

// Transforms written again with the placements they already hold are no move, and the sync
// learns that from comparing them; a real change made afterwards, on the rewritten link or on
// any other link of the chain, must still be seen by the next query.
TEST_F(StepTest, ChainsWrittenWithTheSamePlacementsStillSeeTheNextRealChange) {
    engine::GameObject& level = Create("level");
    engine::GameObject& road = Create("road", &level);
    auto& box = Box("box", Vector3(0, 0, 0), Vector3(1, 1, 1));
    box.transform().SetParent(&road.transform());
    engine::GameObject& bone = Create("bone", &box.gameObject());
    // Rewrites each link with its own placement at every frame, and keeps a bone below the
    // collider busy, so that every sync finds written links whose placements did not change.
    auto& rewriter = Create("rewriter").AddComponent<Driver>();
    int frame = 0;
    rewriter.update = [&] {
        for (engine::Transform* t : {&level.transform(), &road.transform(), &box.transform()}) {
            t->setLocalPosition(t->localPosition());
            t->setLocalRotation(t->localRotation());
        }
        bone.transform().setLocalPosition(Vector3(0, float(++frame), 0));
    };
    auto hitsBoxAt = [&](const Vector3& at) {
        engine::RaycastHit hit;
        return Physics::Raycast(at + Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10) &&
               hit.gameObject->name() == "box";
    };
    Step(3);
    ASSERT_TRUE(hitsBoxAt(Vector3(0, 0, 0)));

    struct Change {
        const char* what;
        std::function<void()> apply;
        Vector3 at;
    };
    const Change changes[] = {
        {"root moved", [&] { level.transform().setLocalPosition(Vector3(4, 0, 0)); }, {4, 0, 0}},
        {"parent moved", [&] { road.transform().setLocalPosition(Vector3(0, 0, 6)); }, {4, 0, 6}},
        {"own link moved", [&] { box.transform().setLocalPosition(Vector3(-2, 0, 0)); }, {2, 0, 6}},
        {"root turned",
         [&] { level.transform().setLocalEulerAngles(Vector3(0, 90, 0)); },
         {10, 0, 2}},
        {"parent scaled", [&] { road.transform().setLocalScale(Vector3(2, 1, 2)); }, {10, 0, 4}},
    };
    for (const Change& change : changes) {
        change.apply();
        EXPECT_TRUE(hitsBoxAt(change.at)) << change.what << ", before the step";
        Step(1);  // the rewriter runs again: the same placements, written once more
        EXPECT_TRUE(hitsBoxAt(change.at)) << change.what << ", after a step";
        Step(2);
        EXPECT_TRUE(hitsBoxAt(change.at)) << change.what << ", later";
    }
}

// Movers far from every trigger skip their trigger tests while they stay in open space; the
// enters must still come on the very step Bullet's broadphase walk finds them: runners at
// several speeds heading straight in, grazing a zone's side, reaching one in a single step,
// turning, placed by script right beside a zone after a long run in the open, and a body
// turning on the spot.
TEST_F(StepTest, MoversFromOpenSpaceEnterOnTheStepTheWalkFindsThem) {
    auto run = [this](bool indexed) {
        world().setQueryIndex(indexed);
        Box("floor", Vector3(0, -0.5f, 40), Vector3(40, 1, 100), "Untagged", "ground");
        for (int i = 0; i < 6; ++i) {
            Box("zone" + std::to_string(i),
                Vector3(float(i % 3) * 6.0f - 6.0f, 1, 12.0f * float(i + 1)), Vector3(2, 2, 0.5f),
                "Untagged", "Default", true);
        }
        struct Runner {
            Vector3 start;
            Vector3 speed;
        };
        const Runner runners[] = {
            {{-6, 0.1f, 0}, {0, 0, 5}},      // straight into zone0
            {{0, 0.1f, 0}, {0, 0, 9}},       // fast, into zone1
            {{6, 0.1f, 0}, {0, 0, 300}},     // more than a zone's depth in one step
            {{-4.51f, 0.1f, 0}, {0, 0, 5}},  // grazing zone0's side
            {{-4.49f, 0.1f, 0}, {0, 0, 5}},  // just clear of it
            {{-12, 0.1f, 12}, {4, 0, 0}},    // crossing zone0's lane
        };
        std::vector<std::vector<std::string>*> logs;
        std::vector<engine::CharacterController*> controllers;
        for (const Runner& r : runners) {
            auto& cc = Controller("runner" + std::to_string(logs.size()), r.start);
            logs.push_back(&cc.gameObject().AddComponent<ContactRecorder>().triggers);
            DriveEachFrame(cc, r.speed);
            controllers.push_back(&cc);
        }
        // One that turns about and one that is placed by script, both still in the open first.
        auto& turner = Controller("turner", Vector3(6, 0.1f, 31.5f));  // a circle into zone2
        logs.push_back(&turner.gameObject().AddComponent<ContactRecorder>().triggers);
        auto& placed = Controller("placed", Vector3(15, 0.1f, 0));
        logs.push_back(&placed.gameObject().AddComponent<ContactRecorder>().triggers);
        DriveEachFrame(placed, Vector3(0, 0, 1));
        // A long kinematic arm turning on the spot, its far end swinging into a gate: the pose's
        // origin stays, its bounds do not.
        auto& arm = Box("arm", Vector3(20, 1, 50), Vector3(4, 0.2f, 0.2f));
        arm.gameObject().AddComponent<engine::Rigidbody>().isKinematic = true;
        logs.push_back(&arm.gameObject().AddComponent<ContactRecorder>().triggers);
        Box("gate", Vector3(20, 1, 52), Vector3(1, 2, 0.5f), "Untagged", "Default", true);
        std::vector<std::string> journal;
        for (int frame = 0; frame < 900; ++frame) {
            arm.transform().setEulerAngles(Vector3(0, 0.2f * float(frame), 0));
            const float angle = float(frame) * 0.01f;
            turner.SimpleMove(Vector3(std::cos(angle), 0, std::sin(angle)) * 6.0f);
            if (frame == 600) {
                // In front of zone5 (x 5..7, z 71.75..72.25), 0.2 short of its face.
                placed.transform().setPosition(Vector3(6, 0.1f, 71.75f - 0.5f - 0.2f));
            }
            Step(1, kRaceDt);
            DrainTriggers(frame, logs, journal);
        }
        return journal;
    };
    const std::vector<std::string> indexed = run(true);
    Restart();
    const std::vector<std::string> walked = run(false);
    EXPECT_EQ(indexed, walked);
    EXPECT_GE(indexed.size(), 9u);
}

// A world without bodies has its broadphase look for no pairs as objects move (no pair could be
// made). Bodies that come to such a world, leave it and come back must move bit for bit as in a
// world whose broadphase looked all along, with the same first contacts.
TEST_F(StepTest, BodiesComingToAWorldWithoutBodiesMoveAsIfPairsWereSoughtAllAlong) {
    auto run = [this](bool skip) {
        world().setPairSearchSkip(skip);
        Box("floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
        for (int i = 0; i < 5; ++i)
            Box("step" + std::to_string(i), Vector3(float(i) - 2.0f, 0.2f * float(i), 1),
                Vector3(0.8f, 0.5f, 3));
        for (int i = 0; i < 4; ++i) {
            auto& cc =
                Controller("runner" + std::to_string(i), Vector3(float(i) * 2 - 3, 0.1f, -6));
            DriveEachFrame(cc, Vector3(0.5f * float(i % 2) - 0.25f, 0, 3));
        }
        std::vector<engine::Rigidbody*> bodies;
        std::vector<std::vector<std::string>*> logs;
        std::vector<std::string> trace;
        char line[160];
        for (int frame = 0; frame < 700; ++frame) {
            if (frame == 100) {  // the first bodies: a heap dropped onto the steps at once
                for (int i = 0; i < 12; ++i) {
                    const Vector3 at(float(i % 3) * 0.55f - 1.3f, 1.2f + 0.5f * float(i / 6),
                                     0.6f + 0.55f * float((i / 3) % 2));
                    auto& box = Box("body" + std::to_string(i), at, Vector3(0.5f, 0.4f, 0.5f));
                    box.transform().setEulerAngles(Vector3(7.0f * float(i), 20, 0));
                    bodies.push_back(&box.gameObject().AddComponent<engine::Rigidbody>());
                    logs.push_back(&box.gameObject().AddComponent<ContactRecorder>().collisions);
                }
            }
            for (engine::Rigidbody* body : bodies) {  // all gone for a while, then back
                if (frame == 350)
                    body->setEnabled(false);
                if (frame == 450)
                    body->setEnabled(true);
            }
            Step(1, kRaceDt);
            for (std::size_t b = 0; b < bodies.size(); ++b) {
                const engine::Transform& t = bodies[b]->transform();
                std::snprintf(line, sizeof line, "%d:%zu %a %a %a %a %a %a %a", frame, b,
                              t.position().x, t.position().y, t.position().z, t.rotation().w,
                              t.rotation().x, t.rotation().y, t.rotation().z);
                trace.push_back(line);
                DrainTriggers(frame, b, *logs[b], trace);
            }
        }
        return trace;
    };
    const std::vector<std::string> skipped = run(true);
    Restart();
    const std::vector<std::string> sought = run(false);
    ASSERT_EQ(skipped.size(), sought.size());
    for (std::size_t i = 0; i < skipped.size(); ++i)
        ASSERT_EQ(skipped[i], sought[i]) << "at line " << i;
    EXPECT_GT(std::count_if(skipped.begin(), skipped.end(),
                            [](const std::string& e) { return e.find(">") != std::string::npos; }),
              6);
}

}  // namespace
}  // namespace physicstest
