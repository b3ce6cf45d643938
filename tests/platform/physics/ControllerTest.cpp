// CharacterController: sweep-and-slide on ground boxes, blocking, triggers, gravity, ledges.
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/CapsuleCollider.h"

using engine::Vector3;

namespace physicstest {
namespace {

class ControllerTest : public PhysicsFixture {
protected:
    /// Ground segments 2 wide, 1 deep, 4 long, tops at y = 0, starting at z = 0.
    void GroundRow(int count) {
        const char* kinds[] = {"general", "fire", "patient", "robber"};
        for (int i = 0; i < count; ++i) {
            Box("segment" + std::to_string(i), Vector3(0, -0.5f, 2.0f + 4.0f * float(i)),
                Vector3(2, 1, 4), kinds[i % 4], "ground");
        }
    }
    /// The ground probe of a racer: one unit up, 1.1 down, "ground" only.
    bool Probe(const engine::Transform& t, engine::RaycastHit& hit) {
        return engine::Physics::Raycast(t.position() + t.up(), -t.up(), hit, 1.1f,
                                        Mask({"ground"}));
    }
};

TEST_F(ControllerTest, RunsAlongGroundBoxesAndProbesEachSegmentsTag) {
    GroundRow(8);
    auto& racer = Controller("racer", Vector3(0, 0.3f, 1));
    DriveEachFrame(racer, Vector3(0, 0, 4));
    const char* kinds[] = {"general", "fire", "patient", "robber"};
    const int frames = 6 * 300;
    int probed = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        Step(1, kRaceDt);
        const Vector3 p = racer.transform().position();
        ASSERT_NEAR(p.z, 1.0f + 4.0f * kRaceDt * float(frame), 1e-3f) << "frame " << frame;
        if (frame < 150)
            continue;  // settling onto the ground
        ASSERT_TRUE(racer.isGrounded()) << "frame " << frame << " z " << p.z;
        ASSERT_GE(p.y, 0.0f);
        ASSERT_LE(p.y, racer.skinWidth + 0.01f);
        engine::RaycastHit hit;
        ASSERT_TRUE(Probe(racer.transform(), hit)) << "frame " << frame << " z " << p.z;
        const int segment = int(p.z / 4.0f);
        // Right on a seam either neighbour is fine.
        if (std::fabs(p.z - 4.0f * std::round(p.z / 4.0f)) < 1e-3f)
            continue;
        ASSERT_EQ(hit.gameObject->tag(), kinds[segment % 4]) << "z " << p.z;
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        ++probed;
    }
    EXPECT_GT(probed, 1500);
}

// Sweeps and contact tests look only at the colliders near the capsule; a crowd of controllers
// crossing seams, walls, a ledge, triggers and each other must move exactly as when every
// query takes Bullet's broadphase walk.
TEST_F(ControllerTest, ControllersMoveExactlyAsWithTheBroadphaseWalk) {
    struct Track {
        std::vector<Vector3> positions;
        std::vector<int> flags;
        std::vector<std::string> triggers;
    };
    auto run = [this](bool indexed) {
        world().setQueryIndex(indexed);
        std::vector<int> order = {5, 2, 7, 0, 3, 6, 1, 4};  // segments made out of order
        for (int i : order) {
            Box("segment" + std::to_string(i), Vector3(0, -0.5f, 2.0f + 4.0f * float(i)),
                Vector3(2, 1, 4), "general", "ground");
            Box("side" + std::to_string(i), Vector3(2.5f, -0.5f, 2.0f + 4.0f * float(i)),
                Vector3(3, 1, 4), "general", "ground");
        }
        Box("wall", Vector3(-1.2f, 1, 10), Vector3(0.4f, 2, 3));
        Box("ledge", Vector3(2.5f, 0.15f, 20), Vector3(3, 0.3f, 2));
        Box("gate", Vector3(0.5f, 1, 14), Vector3(4, 2, 0.5f), "Untagged", "Default", true);
        std::vector<engine::CharacterController*> crowd;
        const Vector3 starts[] = {{0, 0.3f, 1}, {0.4f, 0.3f, 3}, {2.5f, 0.3f, 2}, {-0.5f, 0.8f, 5}};
        const Vector3 speeds[] = {{0, 0, 4}, {-0.6f, 0, 3.5f}, {0.1f, 0, 5}, {0.9f, 0, 2}};
        for (int i = 0; i < 4; ++i) {
            auto& cc = Controller("runner" + std::to_string(i), starts[i]);
            cc.stepOffset = 0.4f;
            cc.gameObject().AddComponent<ContactRecorder>();
            DriveEachFrame(cc, speeds[i]);
            crowd.push_back(&cc);
        }
        Track track;
        for (int frame = 0; frame < 2400; ++frame) {
            if (frame == 1200)  // dropped into the wall and the ground: pushed out of both
                crowd[3]->transform().setPosition(Vector3(-1.1f, -0.1f, 10));
            Step(1, kRaceDt);
            for (engine::CharacterController* cc : crowd) {
                track.positions.push_back(cc->transform().position());
                track.flags.push_back(int(cc->collisionFlags()) * 2 + (cc->isGrounded() ? 1 : 0));
            }
        }
        for (engine::CharacterController* cc : crowd) {
            for (const std::string& t : cc->gameObject().GetComponent<ContactRecorder>()->triggers)
                track.triggers.push_back(cc->gameObject().name() + ">" + t);
        }
        return track;
    };
    const Track indexed = run(true);
    Restart();
    const Track walked = run(false);
    ASSERT_EQ(indexed.positions.size(), walked.positions.size());
    for (std::size_t i = 0; i < indexed.positions.size(); ++i) {
        ASSERT_EQ(std::memcmp(&indexed.positions[i], &walked.positions[i], sizeof(Vector3)), 0)
            << "sample " << i;
        ASSERT_EQ(indexed.flags[i], walked.flags[i]) << "sample " << i;
    }
    EXPECT_EQ(indexed.triggers, walked.triggers);
    EXPECT_FALSE(indexed.triggers.empty());
}

// A move skips its sweeps and contact tests where nothing listed near it reaches the capsule.
// Controllers walking into, along and away from walls at gaps around Bullet's contact margins
// (and into one they start inside) must move exactly as when every query takes the walk.
TEST_F(ControllerTest, WallsAtEveryGapStopControllersExactlyAsWithTheBroadphaseWalk) {
    // The gap between the capsule's side and its wall (radius 0.5, 2 units high).
    const float gaps[] = {-0.05f, 0.0f, 0.001f, 0.01f, 0.019f, 0.021f, 0.03f, 0.1f, 0.3f};
    auto run = [&](bool indexed) {
        world().setQueryIndex(indexed);
        Box("ground", Vector3(40, -0.5f, 0), Vector3(100, 1, 10), "general", "ground");
        std::vector<engine::CharacterController*> crowd;
        for (std::size_t i = 0; i < std::size(gaps); ++i) {
            const float x = 8.0f * float(i);
            Box("wall" + std::to_string(i), Vector3(x + 0.5f + gaps[i] + 0.25f, 1, 0),
                Vector3(0.5f, 2, 4));
            crowd.push_back(&Controller("runner" + std::to_string(i), Vector3(x, 0.08f, 0)));
        }
        std::vector<Vector3> track;
        for (int frame = 0; frame < 900; ++frame) {
            // Into the wall, along it, away from it; now and then a plain move.
            const Vector3 v = frame < 300   ? Vector3(0.6f, 0, 0)
                              : frame < 600 ? Vector3(0.3f, 0, 1.5f)
                                            : Vector3(-0.8f, 0, -0.4f);
            for (engine::CharacterController* cc : crowd) {
                if (frame % 9 == 4)
                    cc->Move(v * kRaceDt);
                else
                    cc->SimpleMove(v);
                track.push_back(cc->transform().position());
                track.push_back(Vector3(float(cc->collisionFlags()), cc->isGrounded() ? 1 : 0, 0));
            }
            Step(1, kRaceDt);
        }
        return track;
    };
    const std::vector<Vector3> indexed = run(true);
    Restart();
    const std::vector<Vector3> walked = run(false);
    ASSERT_EQ(indexed.size(), walked.size());
    for (std::size_t i = 0; i < indexed.size(); ++i) {
        ASSERT_EQ(std::memcmp(&indexed[i], &walked[i], sizeof(Vector3)), 0)
            << "sample " << i << " (runner " << (i / 2) % std::size(gaps) << ")";
    }
    // Every runner got to its wall and was stopped by it.
    const std::size_t perFrame = 2 * std::size(gaps);
    for (std::size_t r = 0; r < std::size(gaps); ++r) {
        const Vector3 end = indexed[299 * perFrame + 2 * r];
        EXPECT_LT(end.x, 8.0f * float(r) + std::max(gaps[r], 0.0f) + 1e-3f) << "runner " << r;
        EXPECT_GT(end.x, 8.0f * float(r) - 0.1f) << "runner " << r;
    }
}

// A move looks up the colliders around its capsule once; a controller dropped deep into a block
// is pushed out further than that, next to colliders the lookup did not list (a slab over the
// block, a wall beside it, another controller). Each drop must end exactly as when every query
// takes Bullet's broadphase walk.
TEST_F(ControllerTest, PushedFarOutOfABlockExactlyAsWithTheBroadphaseWalk) {
    struct Drop {
        Vector3 at;     // the pivot the controller is dropped at
        Vector3 delta;  // the move that pushes it out
    };
    // The block spans x and z -2..2 and y -8..0; each drop is pushed out by its nearest face.
    const Drop drops[] = {
        {{0, -1.4f, 0}, {0, 0, 0}},             // up, under the slab
        {{1.4f, -2.5f, 0}, {0.05f, 0, 0}},      // sideways, into the wall
        {{-1.4f, -2.5f, 0.3f}, {0, 0, -0.1f}},  // sideways, into the bystander
        {{0.3f, -1.6f, 1.4f}, {0, 0.1f, 0}},    // sideways, into nothing
        {{0.2f, -1.3f, -0.3f}, {0.3f, 0, 0}},   // up, under the slab
    };
    auto run = [&](bool indexed) {
        world().setQueryIndex(indexed);
        Box("block", Vector3(0, -4, 0), Vector3(4, 8, 4));
        Box("slab", Vector3(0.5f, 1.7f, 0), Vector3(3, 0.4f, 3));
        Box("wall", Vector3(2.9f, -2, 0), Vector3(0.6f, 8, 5));
        Controller("bystander", Vector3(-2.8f, -2.5f, 0.3f));
        auto& cc = Controller("dropped", Vector3(0, 5, 0));
        cc.stepOffset = 0.3f;
        std::vector<Vector3> ends;
        for (const Drop& drop : drops) {
            cc.transform().setPosition(drop.at);
            Step(1, kRaceDt);
            cc.Move(drop.delta);
            ends.push_back(cc.transform().position());
            cc.SimpleMove(Vector3(0.5f, 0, 0));
            ends.push_back(cc.transform().position());
        }
        return ends;
    };
    const std::vector<Vector3> indexed = run(true);
    Restart();
    const std::vector<Vector3> walked = run(false);
    ASSERT_EQ(indexed.size(), walked.size());
    int pushedFar = 0;
    for (std::size_t i = 0; i < indexed.size(); ++i) {
        EXPECT_EQ(std::memcmp(&indexed[i], &walked[i], sizeof(Vector3)), 0)
            << "sample " << i << ": " << indexed[i].x << " " << indexed[i].y << " " << indexed[i].z
            << " vs " << walked[i].x << " " << walked[i].y << " " << walked[i].z;
        if (i % 2 == 0)
            pushedFar += glm::length(indexed[i] - drops[i / 2].at) > 0.5f;
    }
    EXPECT_GE(pushedFar, 3);
}

// A move whose first sweep meets nothing near it starts in open space too, so it skips its
// depenetration test; a move that ends in open space but starts inside a box or passes through
// a thin wall must not. Each move (plain and simple, lone and among other controllers) must
// end exactly as when every query takes Bullet's broadphase walk, and where the walk puts it.
TEST_F(ControllerTest, MovesEndingInOpenSpaceAreCheckedFromTheirStart) {
    struct Case {
        const char* what;
        Vector3 start;  // the pivot; the capsule spans start.y .. start.y + 2, radius 0.5
        Vector3 delta;
        float farthestZ;  // where the walk must stop it (or the exact end, for open space)
        float nearestZ;
    };
    // A crate fills z 2..4 (front face at z = 2), a thin wall z 5.975..6.025; both x -1..1.
    const Case cases[] = {
        {"inside the crate's face, moving away", {0, 0.05f, 1.8f}, {0, 0, -1}, 0.5f + 1e-3f, 0.4f},
        {"through the thin wall", {0, 0.05f, 4.8f}, {0, 0, 2.4f}, 5.475f - 0.07f, 5.3f},
        {"short of the thin wall by less than the skin",
         {0, 0.05f, 5.0f},
         {0, 0, 0.44f},
         5.475f - 0.07f,
         5.3f},
        {"in open space", {0, 0.05f, 8.0f}, {0, 0, 1.0f}, 9.0f + 1e-5f, 9.0f - 1e-5f},
    };
    auto run = [&](bool indexed) {
        world().setQueryIndex(indexed);
        Box("crate", Vector3(0, 1, 3), Vector3(2, 2, 2), "Untagged");
        Box("wall", Vector3(0, 1, 6), Vector3(2, 2, 0.05f), "Untagged");
        Box("ground", Vector3(0, -0.5f, 5), Vector3(2, 1, 12), "general", "ground");
        Controller("bystander", Vector3(3, 0.05f, 0));
        auto& cc = Controller("mover", Vector3(0, 5, -5));
        std::vector<Vector3> ends;
        for (const bool simple : {false, true}) {
            for (const Case& c : cases) {
                cc.transform().setPosition(c.start);
                Step(1, kRaceDt);
                if (simple)
                    cc.SimpleMove(c.delta / kRaceDt);
                else
                    cc.Move(c.delta);
                ends.push_back(cc.transform().position());
            }
        }
        return ends;
    };
    const std::vector<Vector3> indexed = run(true);
    Restart();
    const std::vector<Vector3> walked = run(false);
    ASSERT_EQ(indexed.size(), walked.size());
    for (std::size_t i = 0; i < indexed.size(); ++i) {
        const Case& c = cases[i % std::size(cases)];
        SCOPED_TRACE(std::string(c.what) + (i < std::size(cases) ? " (Move)" : " (SimpleMove)"));
        EXPECT_EQ(std::memcmp(&indexed[i], &walked[i], sizeof(Vector3)), 0)
            << indexed[i].z << " vs " << walked[i].z;
        EXPECT_LE(indexed[i].z, c.farthestZ);
        EXPECT_GE(indexed[i].z, c.nearestZ);
    }
}

// A controller keeps the still colliders around its last moves for its next ones. Colliders
// added, moved, grown or removed right in front of runners (within that room), and a runner
// crossing another's lane, must stop, turn and drop them exactly as when every query takes the
// broadphase walk.
TEST_F(ControllerTest, NeighboursKeptAcrossMovesSeeCollidersChangedNearThem) {
    struct Event {
        int frame;
        const char* what;
    };
    const Event events[] = {
        {60, "crate added ahead of lane 0"},
        {120, "post moved into lane 1"},
        {180, "plank grown into lane 2"},
        {240, "ground under the runners removed"},
    };
    auto run = [&](bool indexed) {
        world().setQueryIndex(indexed);
        Box("ground", Vector3(0, -0.5f, 4), Vector3(6, 1, 12), "general", "ground");
        Box("ground2", Vector3(0, -0.5f, 16), Vector3(6, 1, 12), "general", "ground");
        auto& post = Box("post", Vector3(9, 1, 4), Vector3(0.4f, 2, 0.4f));
        auto& plank = Box("plank", Vector3(3.2f, 0.5f, 4.2f), Vector3(1, 1, 0.3f));
        std::vector<engine::CharacterController*> runners;
        for (int lane = 0; lane < 3; ++lane) {
            auto& cc = Controller("runner" + std::to_string(lane),
                                  Vector3(-1.5f + 1.5f * float(lane), 0.05f, 1));
            DriveEachFrame(cc, Vector3(0, 0, 4));
            runners.push_back(&cc);
        }
        auto& crosser = Controller("crosser", Vector3(-3, 0.05f, 3.2f));
        DriveEachFrame(crosser, Vector3(6, 0, 0.2f));
        runners.push_back(&crosser);
        std::vector<Vector3> track;
        for (int frame = 1; frame <= 400; ++frame) {
            const float z = runners[0]->transform().position().z;
            if (frame == events[0].frame)
                Box("crate", Vector3(-1.5f, 0.5f, z + 1.3f), Vector3(1, 1, 0.3f));
            if (frame == events[1].frame)
                post.transform().setPosition(Vector3(0, 1, z + 1.2f));
            if (frame == events[2].frame)
                plank.setSize(Vector3(3.4f, 1, 0.3f));
            if (frame == events[3].frame)
                scene().DestroyImmediate(*scene().Find("ground"));
            Step(1, kRaceDt);
            for (const engine::CharacterController* cc : runners)
                track.push_back(cc->transform().position());
        }
        return track;
    };
    const std::vector<Vector3> indexed = run(true);
    Restart();
    const std::vector<Vector3> walked = run(false);
    ASSERT_EQ(indexed.size(), walked.size());
    for (std::size_t i = 0; i < indexed.size(); ++i) {
        const int frame = int(i / 4) + 1;
        std::string after = "start";
        for (const Event& e : events) {
            if (frame >= e.frame)
                after = e.what;
        }
        ASSERT_EQ(std::memcmp(&indexed[i], &walked[i], sizeof(Vector3)), 0)
            << "frame " << frame << " (after " << after << ") runner " << i % 4 << ": "
            << indexed[i].x << " " << indexed[i].y << " " << indexed[i].z << " vs " << walked[i].x
            << " " << walked[i].y << " " << walked[i].z;
    }
    // Each change met someone: the crate, the post and the plank stopped their lanes (the
    // capsules' radius is 0.5), and every runner fell where the ground went.
    const auto at = [&](int frame, int runner) {
        return indexed[std::size_t(frame - 1) * 4 + std::size_t(runner)];
    };
    EXPECT_LT(at(110, 0).z + 0.5f, at(60, 0).z + 1.3f - 0.15f);
    EXPECT_LT(at(170, 1).z + 0.5f, at(120, 0).z + 1.2f - 0.2f);
    EXPECT_LT(at(230, 2).z + 0.5f, 4.2f - 0.15f);
    for (int runner = 0; runner < 4; ++runner)
        EXPECT_LT(at(400, runner).y, -1.0f) << "runner " << runner;
}

// Controllers' capsules and their sweeps get their bounds without Bullet's virtual call; over
// thousands of random moves (walking, falling, pushed into boxes, bumping each other and a
// falling body, scaled and offset capsules) everything must come out as with Bullet's bounds.
TEST_F(ControllerTest, ControllersMoveExactlyAsWithBulletsOwnBounds) {
    struct Track {
        std::vector<Vector3> positions;
        std::vector<int> flags;
        std::vector<Vector3> probes;
        std::vector<Vector3> bounds;  // the controllers' in the broadphase, after each move
        std::vector<std::string> contacts;
    };
    auto run = [this](bool shortcut) {
        world().setBoundsShortcut(shortcut);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 12; ++i) {
            auto& ground = Box("ground" + std::to_string(i),
                               Vector3(float(i % 3) * 6, -0.5f, float(i / 3) * 6), Vector3(6, 1, 6),
                               "general", "ground");
            if (i % 4 == 3)  // a ramp
                ground.transform().setEulerAngles(Vector3(unit(rng) * 30, 0, unit(rng) * 10));
        }
        for (int i = 0; i < 20; ++i) {
            auto& box = Box("box" + std::to_string(i),
                            Vector3(unit(rng) * 14 - 1, unit(rng) * 0.8f, unit(rng) * 20 - 1),
                            Vector3(0.3f + unit(rng), 0.1f + unit(rng) * 0.5f, 0.3f + unit(rng)),
                            "Untagged", "Default", i % 6 == 0);
            box.transform().setEulerAngles(Vector3(0, unit(rng) * 360, i % 3 == 0 ? 20.0f : 0));
            box.gameObject().AddComponent<ContactRecorder>();
        }
        for (int i = 0; i < 3; ++i) {
            auto& capsule = Create("capsule").AddComponent<engine::CapsuleCollider>();
            capsule.transform().setPosition(Vector3(unit(rng) * 12, 0.5f, unit(rng) * 18));
            capsule.transform().setEulerAngles(Vector3(0, 0, unit(rng) * 180));
            capsule.setDirection(i);
        }
        auto& falling = Box("falling", Vector3(6, 3, 6), Vector3(0.8f, 0.8f, 0.8f));
        falling.gameObject().AddComponent<engine::Rigidbody>();
        falling.gameObject().AddComponent<ContactRecorder>();
        std::vector<engine::CharacterController*> crowd;
        for (int i = 0; i < 5; ++i) {
            auto& cc = Controller("runner" + std::to_string(i),
                                  Vector3(unit(rng) * 12, 0.5f, unit(rng) * 18));
            cc.setRadius(0.3f + unit(rng) * 0.4f);
            cc.setHeight(1.2f + unit(rng) * 1.5f);
            cc.setCenter(Vector3(unit(rng) * 0.2f, 0.4f + unit(rng), 0));
            cc.stepOffset = unit(rng) * 0.4f;
            if (i == 4)
                cc.transform().setLocalScale(Vector3(1.5f, 0.8f, 1.5f));
            cc.gameObject().AddComponent<ContactRecorder>();
            crowd.push_back(&cc);
        }
        Track track;
        for (int frame = 0; frame < 900; ++frame) {
            for (std::size_t i = 0; i < crowd.size(); ++i) {
                engine::CharacterController& cc = *crowd[i];
                const Vector3 v(unit(rng) * 10 - 5, unit(rng) * 2 - 1, unit(rng) * 10 - 5);
                if (frame % 150 == 149 && i == std::size_t(frame / 150) % crowd.size()) {
                    // Dropped into whatever is there: pushed out by the next move.
                    cc.transform().setPosition(Vector3(unit(rng) * 12, -0.2f, unit(rng) * 18));
                }
                if ((frame + int(i)) % 7 == 0)
                    cc.Move(v * kRaceDt * 3.0f);
                else
                    cc.SimpleMove(v);
                track.positions.push_back(cc.transform().position());
                track.flags.push_back(int(cc.collisionFlags()) * 2 + (cc.isGrounded() ? 1 : 0));
                Vector3 lo, hi;
                EXPECT_TRUE(world().BroadphaseBounds(cc, lo, hi));
                track.bounds.push_back(lo);
                track.bounds.push_back(hi);
                engine::RaycastHit hit;
                if (engine::Physics::Raycast(cc.transform().position() + Vector3(0, 1, 0),
                                             Vector3(0.1f, -1, 0), hit, 3))
                    track.probes.push_back(hit.point);
            }
            Step(1, kRaceDt);
            track.positions.push_back(falling.transform().position());
        }
        for (auto* recorder : scene().FindObjectsOfType<ContactRecorder>()) {
            for (const std::string& t : recorder->triggers)
                track.contacts.push_back(recorder->gameObject().name() + ">" + t);
            for (const std::string& c : recorder->collisions)
                track.contacts.push_back(recorder->gameObject().name() + "*" + c);
        }
        return track;
    };
    const Track fast = run(true);
    Restart();
    const Track bullet = run(false);
    ASSERT_EQ(fast.positions.size(), bullet.positions.size());
    for (std::size_t i = 0; i < fast.positions.size(); ++i) {
        ASSERT_EQ(std::memcmp(&fast.positions[i], &bullet.positions[i], sizeof(Vector3)), 0)
            << "sample " << i;
    }
    for (std::size_t i = 0; i < fast.flags.size(); ++i)
        ASSERT_EQ(fast.flags[i], bullet.flags[i]) << "sample " << i;
    ASSERT_EQ(fast.bounds.size(), bullet.bounds.size());
    for (std::size_t i = 0; i < fast.bounds.size(); ++i)
        ASSERT_EQ(std::memcmp(&fast.bounds[i], &bullet.bounds[i], sizeof(Vector3)), 0) << i;
    ASSERT_EQ(fast.probes.size(), bullet.probes.size());
    for (std::size_t i = 0; i < fast.probes.size(); ++i)
        ASSERT_EQ(std::memcmp(&fast.probes[i], &bullet.probes[i], sizeof(Vector3)), 0) << i;
    EXPECT_EQ(fast.contacts, bullet.contacts);
    // The run went through what it is meant to cover.
    int grounded = 0, blocked = 0;
    for (int f : fast.flags) {
        grounded += f & 1;
        blocked += ((f >> 1) & int(engine::CollisionFlags::Sides)) != 0;
    }
    EXPECT_GT(grounded, 1000);
    EXPECT_GT(blocked, 50);
    EXPECT_FALSE(fast.contacts.empty());
}

// A controller's bounds that stay inside the room Bullet's tree keeps around them are set in
// place instead of through Bullet's call. Controllers walking, bumping and teleported among
// boxes, and a box nudged and thrown about by a script, must leave the broadphase (trees, their
// bounds, stage lists, counts) as Bullet's own updates leave it, after every frame.
TEST_F(ControllerTest, BoundsSetInPlaceLeaveTheBroadphaseAsBulletsOwnUpdates) {
    auto run = [this](bool shortcut) {
        world().setBoundsShortcut(shortcut);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 9; ++i) {
            Box("ground" + std::to_string(i), Vector3(float(i % 3) * 6, -0.5f, float(i / 3) * 6),
                Vector3(6, 1, 6), "general", "ground");
        }
        for (int i = 0; i < 8; ++i) {
            Box("box" + std::to_string(i), Vector3(unit(rng) * 12, 0.5f, unit(rng) * 12),
                Vector3(0.5f + unit(rng), 1, 0.5f + unit(rng)), "Untagged", "Default", i % 4 == 0);
        }
        auto& nudged = Box("nudged", Vector3(6, 0.5f, 6), Vector3(1, 1, 1));
        std::vector<engine::CharacterController*> crowd;
        for (int i = 0; i < 4; ++i)
            crowd.push_back(&Controller("runner" + std::to_string(i),
                                        Vector3(unit(rng) * 12, 0.2f, unit(rng) * 12)));
        std::vector<std::string> layouts;
        for (int frame = 0; frame < 600; ++frame) {
            for (std::size_t i = 0; i < crowd.size(); ++i) {
                engine::CharacterController& cc = *crowd[i];
                if (frame % 97 == 41 && i == std::size_t(frame) % crowd.size())
                    cc.transform().setPosition(Vector3(unit(rng) * 12, 0.2f, unit(rng) * 12));
                const Vector3 v(unit(rng) * 16 - 8, 0, unit(rng) * 16 - 8);
                if (frame % 5 == int(i))
                    cc.Move(v * kRaceDt);
                else
                    cc.SimpleMove(v);
            }
            // Small steps stay inside the box's leaf; every so often it is thrown elsewhere.
            const Vector3 at = nudged.transform().position();
            nudged.transform().setPosition(frame % 50 == 49
                                               ? Vector3(unit(rng) * 12, 0.5f, unit(rng) * 12)
                                               : at + Vector3(0.004f, 0, -0.003f));
            Step(1, kRaceDt);
            layouts.push_back(world().BroadphaseLayout());
        }
        return layouts;
    };
    const std::vector<std::string> fast = run(true);
    Restart();
    const std::vector<std::string> bullet = run(false);
    ASSERT_EQ(fast.size(), bullet.size());
    for (std::size_t i = 0; i < fast.size(); ++i)
        ASSERT_EQ(fast[i], bullet[i]) << "frame " << i;
    // The trees were rebuilt around leaves that left their room many times along the way.
    int rebuilt = 0;
    for (std::size_t i = 1; i < fast.size(); ++i) {
        rebuilt += fast[i].substr(0, fast[i].find("stage")) !=
                   fast[i - 1].substr(0, fast[i - 1].find("stage"));
    }
    EXPECT_GT(rebuilt, 100);
}

TEST_F(ControllerTest, SlopeLimitChangedAtRunTimeTakesEffect) {
    auto& ramp = Box("ramp", Vector3(0, -0.5f, 0), Vector3(8, 1, 8), "general", "ground");
    ramp.transform().setEulerAngles(Vector3(30, 0, 0));
    auto& cc = Controller("walker", Vector3(0, 0.6f, 0));
    DriveEachFrame(cc, Vector3(0, 0, 0));
    Step(120, kRaceDt);
    EXPECT_TRUE(cc.isGrounded());  // 30 degrees under the default 45: it stands
    cc.slopeLimit = 20;
    Step(30, kRaceDt);
    EXPECT_FALSE(cc.isGrounded());  // now too steep: it slides
    EXPECT_FALSE(engine::HasFlag(cc.collisionFlags(), engine::CollisionFlags::Above));
    cc.slopeLimit = 45;
    Step(30, kRaceDt);
    EXPECT_TRUE(cc.isGrounded());
}

TEST_F(ControllerTest, SolidBoxBlocksAndTriggerBoxLetsThrough) {
    struct Case {
        bool trigger;
        float expectedZ;
    };
    // A face at z = 4.5: the capsule (radius 0.5) stops a skin (0.08) short of it.
    for (const Case c : {Case{false, 3.92f}, Case{true, 9.0f}}) {
        Restart();
        GroundRow(4);
        auto& wall =
            Box("wall", Vector3(0, 1, 5), Vector3(2, 2, 1), "finish", "Default", c.trigger);
        auto& racer = Controller("racer", Vector3(0, 0.05f, 1));
        DriveEachFrame(racer, Vector3(0, 0, 4));
        auto& seen = racer.gameObject().AddComponent<ContactRecorder>();
        auto& felt = wall.gameObject().AddComponent<ContactRecorder>();
        StepSeconds(2.0f, kRaceDt);
        const Vector3 p = racer.transform().position();
        EXPECT_NEAR(p.z, c.expectedZ, 0.02f) << "trigger " << c.trigger;
        if (c.trigger) {
            // One enter, on both sides, although the capsule stays inside for many steps.
            EXPECT_EQ(seen.triggers, std::vector<std::string>{"wall"});
            EXPECT_EQ(felt.triggers, std::vector<std::string>{"racer"});
        } else {
            EXPECT_TRUE(engine::HasFlag(racer.collisionFlags(), engine::CollisionFlags::Sides));
            EXPECT_TRUE(racer.isGrounded());
            EXPECT_TRUE(seen.triggers.empty());
        }
    }
}

TEST_F(ControllerTest, TriggerFlagChangedAtRunTimeTakesEffect) {
    struct Case {
        bool startTrigger;
        bool blocked;  // after the switch
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        Restart();
        GroundRow(4);
        auto& fire =
            Box("fire", Vector3(0, 1, 5), Vector3(2, 2, 1), "flame", "Default", c.startTrigger);
        auto& racer = Controller("racer", Vector3(0, 0.05f, 1));
        DriveEachFrame(racer, Vector3(0, 0, 4));
        StepSeconds(0.25f, kRaceDt);
        fire.setIsTrigger(!c.startTrigger);
        StepSeconds(2.0f, kRaceDt);
        EXPECT_NEAR(racer.transform().position().z, c.blocked ? 3.92f : 10.0f, 0.02f)
            << "started as trigger " << c.startTrigger;
    }
}

TEST_F(ControllerTest, OtherControllersBlockUntilSwitchedOff) {
    GroundRow(4);
    auto& racer = Controller("racer", Vector3(0, 0.05f, 1));
    auto& npc = Controller("npc", Vector3(0, 0.05f, 5));
    DriveEachFrame(racer, Vector3(0, 0, 4));
    StepSeconds(1.5f, kRaceDt);
    // Two radii and a skin apart.
    EXPECT_NEAR(racer.transform().position().z, 5.0f - 1.0f - racer.skinWidth, 0.02f);
    npc.setEnabled(false);
    StepSeconds(1.0f, kRaceDt);
    EXPECT_GT(racer.transform().position().z, 7.5f);
}

TEST_F(ControllerTest, ClimbsLedgesUpToStepOffset) {
    struct Case {
        float ledge;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
        Restart();
        Box("floor", Vector3(0, -0.5f, 5), Vector3(4, 1, 10), "general", "ground");
        Box("ledge", Vector3(0, c.ledge * 0.5f, 8), Vector3(4, c.ledge, 6), "general", "ground");
        auto& racer = Controller("racer", Vector3(0, 0.05f, 1));
        DriveEachFrame(racer, Vector3(0, 0, 4));
        StepSeconds(1.5f, kRaceDt);
        const Vector3 p = racer.transform().position();
        if (c.climbs) {
            EXPECT_NEAR(p.z, 7.0f, 0.05f) << "ledge " << c.ledge;
            EXPECT_NEAR(p.y, c.ledge + racer.skinWidth, 0.02f);
            EXPECT_TRUE(racer.isGrounded());
        } else {
            EXPECT_NEAR(p.z, 5.0f - 0.5f - racer.skinWidth, 0.02f) << "ledge " << c.ledge;
        }
    }
}

TEST_F(ControllerTest, FallsWithGravityOffAnEdgeAndLandsOnce) {
    Box("floor", Vector3(0, -10.5f, 0), Vector3(10, 1, 10), "general", "ground");
    auto& racer = Controller("racer", Vector3(0, 0, 0));
    DriveEachFrame(racer, Vector3(0, 0, 0));
    StepSeconds(1.0f, kRaceDt);
    // Explicit Euler with the speed updated first: y = -g dt^2 n (n + 1) / 2.
    const float n = 300;
    EXPECT_NEAR(racer.transform().position().y, -9.81f * kRaceDt * kRaceDt * n * (n + 1) / 2,
                0.02f);
    EXPECT_FALSE(racer.isGrounded());
    StepSeconds(1.0f, kRaceDt);
    EXPECT_TRUE(racer.isGrounded());
    EXPECT_NEAR(racer.transform().position().y, -10.0f + racer.skinWidth, 0.01f);
}

TEST_F(ControllerTest, PushedOutOfABoxItWasPlacedIn) {
    GroundRow(2);
    Box("crate", Vector3(0, 1, 3), Vector3(2, 2, 2), "Untagged");
    // The capsule overlaps the crate's front face by 0.3.
    auto& racer = Controller("racer", Vector3(0, 0.05f, 1.8f));
    DriveEachFrame(racer, Vector3(0, 0, 0));
    Step(2, kRaceDt);
    EXPECT_LE(racer.transform().position().z, 1.5f + 1e-3f);
    EXPECT_GT(racer.transform().position().z, 1.4f);
}

TEST_F(ControllerTest, ScriptPlacementBetweenMovesIsWhereTheNextMoveStarts) {
    GroundRow(8);
    auto& racer = Controller("racer", Vector3(0, 0.05f, 1));
    DriveEachFrame(racer, Vector3(0, 0, 4));
    Step(30, kRaceDt);
    racer.transform().setPosition(Vector3(0, 0.05f, 20));
    Step(1, kRaceDt);
    EXPECT_NEAR(racer.transform().position().z, 20.0f + 4.0f * kRaceDt, 1e-4f);
}

// A controller's capsule sits at its centre turned with its object; turning the controller or
// the object it hangs from between moves must carry the capsule (its broadphase bounds) along,
// and each move's velocity is the distance the transform went.
TEST_F(ControllerTest, TurnsBetweenMovesCarryAnOffCentreCapsule) {
    GroundRow(8);
    engine::GameObject& rig = Create("rig");
    rig.transform().setPosition(Vector3(0.2f, 0, 1));
    rig.transform().setEulerAngles(Vector3(0, 20, 0));
    auto& cc = Controller("racer", Vector3(0, 0.05f, 1));
    cc.transform().SetParent(&rig.transform());
    cc.setCenter(Vector3(0.3f, 1, 0.2f));
    for (int frame = 0; frame < 240; ++frame) {
        if (frame % 7 == 3)
            cc.transform().setEulerAngles(Vector3(0, float(frame) * 5, 0));
        if (frame % 11 == 5)
            rig.transform().setEulerAngles(Vector3(0, 20 - float(frame) * 0.5f, 0));
        const Vector3 before = cc.transform().position();
        cc.SimpleMove(Vector3(0.4f, 0, 2));
        const Vector3 after = cc.transform().position();
        const Vector3 velocity = cc.velocity();
        const Vector3 went = (after - before) / kRaceDt;
        ASSERT_EQ(std::memcmp(&velocity, &went, sizeof(Vector3)), 0) << "frame " << frame;
        Step(1, kRaceDt);
        Vector3 lo, hi;
        ASSERT_TRUE(world().BroadphaseBounds(cc, lo, hi));
        const Vector3 centre = cc.transform().position() + cc.transform().rotation() * cc.center();
        ASSERT_LT(glm::length((lo + hi) * 0.5f - centre), 1e-4f) << "frame " << frame;
    }
}

// A controller's move records its own placement for the next sync. Turned back and forth
// between moves to angles it held before (a root and one under a rig), its off-centre
// capsule's bounds follow every turn.
TEST_F(ControllerTest, TurnsBackToEarlierAnglesCarryAnOffCentreCapsule) {
    for (const bool parented : {false, true}) {
        SCOPED_TRACE(parented ? "under a rig" : "a root");
        Restart();
        GroundRow(8);
        auto& cc = Controller("racer", Vector3(0, 0.05f, 1));
        if (parented)
            cc.transform().SetParent(&Create("rig").transform());
        cc.setCenter(Vector3(0.3f, 1, 0.2f));
        const float angles[] = {0, 40, 0, 90, 40, 0};
        for (int frame = 0; frame < 120; ++frame) {
            if (frame % 5 == 2)
                cc.transform().setEulerAngles(Vector3(0, angles[(frame / 5) % 6], 0));
            cc.SimpleMove(Vector3(0.4f, 0, 2));
            Step(1, kRaceDt);
            Vector3 lo, hi;
            ASSERT_TRUE(world().BroadphaseBounds(cc, lo, hi));
            const Vector3 centre =
                cc.transform().position() + cc.transform().rotation() * cc.center();
            ASSERT_LT(glm::length((lo + hi) * 0.5f - centre), 1e-4f) << "frame " << frame;
        }
    }
}

TEST_F(ControllerTest, MoveWithoutGravityFollowsTheDelta) {
    auto& npc = Controller("npc", Vector3(0, 5, 0));
    Step(1);
    const engine::CollisionFlags flags = npc.Move(Vector3(1, 0.5f, -2));
    EXPECT_EQ(flags, engine::CollisionFlags::None);
    const Vector3 p = npc.transform().position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 5.5f, 1e-5f);
    EXPECT_NEAR(p.z, -2.0f, 1e-5f);
    EXPECT_FALSE(npc.isGrounded());
}

/// Whether two answers of a ray are the same: both miss, or both hit the same collider at the
/// same bits of point, normal and distance.
::testing::AssertionResult SameRay(bool hitA, const engine::RaycastHit& a, bool hitB,
                                   const engine::RaycastHit& b) {
    if (hitA != hitB)
        return ::testing::AssertionFailure() << "hit " << hitA << " vs " << hitB;
    if (!hitA)
        return ::testing::AssertionSuccess();
    if (a.collider.get() != b.collider.get() || a.gameObject.get() != b.gameObject.get() ||
        a.transform.get() != b.transform.get()) {
        return ::testing::AssertionFailure()
               << "collider " << (a.gameObject ? a.gameObject->name() : "-") << " vs "
               << (b.gameObject ? b.gameObject->name() : "-");
    }
    if (std::memcmp(&a.point, &b.point, sizeof(Vector3)) != 0 ||
        std::memcmp(&a.normal, &b.normal, sizeof(Vector3)) != 0 ||
        std::memcmp(&a.distance, &b.distance, sizeof(float)) != 0) {
        return ::testing::AssertionFailure() << "point y " << a.point.y << " vs " << b.point.y
                                             << ", distance " << a.distance << " vs " << b.distance;
    }
    return ::testing::AssertionSuccess();
}

// A controller answers rays beside it from the still colliders its moves keep around it. Rays
// of every kind from runners crossing seams (ties between two tops), a crate, a trigger, a
// box of another layer and a crossing controller, while colliders are added, moved and
// removed near them and one runner is switched off, answer as Physics::Raycast does.
TEST_F(ControllerTest, RaysBesideAControllerAnswerAsThePhysicsRay) {
    GroundRow(6);
    Box("crate", Vector3(0.6f, 0.25f, 6.2f), Vector3(0.4f, 0.5f, 0.4f), "fire", "ground");
    Box("gate", Vector3(0, 1, 7.5f), Vector3(2, 2, 0.3f), "Untagged", "Default", true);
    auto& sign = Box("sign", Vector3(-0.7f, 0.4f, 3.1f), Vector3(0.3f, 0.04f, 0.3f));
    std::vector<engine::CharacterController*> runners;
    for (int lane = 0; lane < 2; ++lane) {
        auto& cc = Controller("runner" + std::to_string(lane),
                              Vector3(-0.4f + 0.8f * float(lane), 0.05f, 1));
        DriveEachFrame(cc, Vector3(0, 0, 4.0f + float(lane)));
        runners.push_back(&cc);
    }
    auto& crosser = Controller("crosser", Vector3(-3, 0.05f, 5));
    DriveEachFrame(crosser, Vector3(5, 0, 0));
    const std::uint32_t ground = Mask({"ground"});
    struct Ray {
        const char* what;
        Vector3 from;  // from the pivot
        Vector3 direction;
        float length;
        std::uint32_t mask;
        engine::QueryTriggerInteraction triggers;
    };
    using Q = engine::QueryTriggerInteraction;
    const std::uint32_t all = engine::Physics::kAllLayers;
    // clang-format off
    const Ray rays[] = {
        {"ground probe",     {0, 1, 0},         {0, -1, 0},     1.1f,  ground, Q::UseGlobal},
        {"every layer",      {0, 1, 0},         {0, -1, 0},     1.1f,  all,    Q::UseGlobal},
        {"without triggers", {0, 1.5f, -0.5f},  {0, -0.5f, 1},  1.5f,  all,    Q::Ignore},
        {"sideways",         {-0.6f, 0.5f, 0},  {-1, 0, 0.3f},  2.0f,
         engine::Physics::kDefaultRaycastLayers,                               Q::Collide},
        {"across lanes",     {1, 0.5f, 0.2f},   {-1, 0, 0},     2.5f,  all,    Q::UseGlobal},
        {"far ahead",        {0, 1, 6},         {0, -1, 0},     1.1f,  ground, Q::UseGlobal},
        {"long",             {0, 3, 0},         {0, -1, 0.5f},  40.0f, all,    Q::UseGlobal},
    };
    // clang-format on
    int hits = 0;
    std::map<std::tuple<int, int, int>, std::string> seen;  // frame, runner, probe: what it hit
    for (int frame = 1; frame <= 1200; ++frame) {
        Step(1, kRaceDt);
        // Changes between the moves and the rays: the neighbours the moves kept are stale.
        // Right under a probe, so that a ray from the stale listing would miss them.
        const Vector3 under0 = runners[0]->transform().position();
        const Vector3 under1 = runners[1]->transform().position();
        if (frame == 200)
            Box("late crate", Vector3(under1.x, 0.02f, under1.z), Vector3(0.3f, 0.04f, 0.3f),
                "patient", "ground");
        if (frame == 400)
            sign.transform().setPosition(Vector3(under0.x, 0.02f, under0.z));
        if (frame == 600)
            scene().DestroyImmediate(
                *scene().Find("segment" + std::to_string(int(under1.z / 4.0f))));
        if (frame == 800)
            runners[1]->setEnabled(false);
        for (const engine::CharacterController* cc : runners) {
            const Vector3 pivot = cc->transform().position();
            for (const Ray& ray : rays) {
                engine::RaycastHit near, plain;
                const bool a = cc->Raycast(pivot + ray.from, ray.direction, near, ray.length,
                                           ray.mask, ray.triggers);
                const bool b = engine::Physics::Raycast(pivot + ray.from, ray.direction, plain,
                                                        ray.length, ray.mask, ray.triggers);
                ASSERT_TRUE(SameRay(a, near, b, plain))
                    << "frame " << frame << " " << cc->gameObject().name() << " " << ray.what;
                hits += a ? 1 : 0;
                if (&ray == &rays[0] || &ray == &rays[1])
                    seen[{frame, cc == runners[0] ? 0 : 1, &ray == &rays[0] ? 0 : 1}] =
                        a ? near.gameObject->name() : "-";
            }
        }
    }
    EXPECT_GT(hits, 1200 * 2 * 2);  // most probes meet the ground
    // Each change was right under a probe at its frame.
    EXPECT_EQ((seen[{200, 1, 0}]), "late crate");
    EXPECT_EQ((seen[{400, 0, 1}]), "sign");
    EXPECT_EQ((seen[{600, 1, 0}]), "-");
}

}  // namespace
}  // namespace physicstest
