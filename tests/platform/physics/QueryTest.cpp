// Ray, line, sphere and overlap queries: layer masks, triggers, hit data, what is invisible.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "PhysicsFixture.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"

using engine::Physics;
using engine::Quaternion;
using engine::QueryTriggerInteraction;
using engine::Vector3;

namespace physicstest {
namespace {

// Builds small scenes of boxes, capsules and controllers and checks what rays, lines, sphere casts
// and overlaps report about them. The class adds nothing to its fixture, whose helpers create the
// objects, step the world and give access to it and to the scene. Three tests ask each question
// twice, first with the world's query index switched on and then with it off, and demand identical
// answers. Others change a transform, field or enabled state and query at once or after a step, so
// the order of change, step and query is what they test. Randomised tests also count outcomes, so
// that agreement cannot rest on empty results alone.
class QueryTest : public PhysicsFixture {};

TEST_F(QueryTest, LayerMasksTestOnlyTheColliderLayer) {
    // One box per layer, side by side; a ray straight down onto each.
    const std::array<std::string_view, 4> layers = {"Default", "ground", "Ignore Raycast", "Water"};
    // The boxes stand at x = 0, 3, 6 and 9 and are one unit wide, so a ray down onto one cannot
    // touch its neighbour. Each is named after its layer, which lets the hit's name prove that the
    // right box answered.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Box(std::string(layers[i]), Vector3(float(i) * 3, 0, 0), Vector3(1, 1, 1), "Untagged",
            layers[i]);
    }
    // Entry i of hits belongs to entry i of layers: the two arrays must keep the same order and
    // length.
    struct Case {
        const char* what;
        std::uint32_t mask;
        std::array<bool, 4> hits;
    };
    // The default mask leaves out "Ignore Raycast" alone, while kAllLayers includes it. A mask of
    // 0 selects no layer and so can hit nothing.
    const Case cases[] = {
        {"default mask", Physics::kDefaultRaycastLayers, {true, true, false, true}},
        {"ground only", engine::LayerMask::GetMask({"ground"}), {false, true, false, false}},
        {"all layers", Physics::kAllLayers, {true, true, true, true}},
        {"ground and water",
         engine::LayerMask::GetMask({"ground", "Water"}),
         {false, true, false, true}},
        {"nothing", 0u, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            engine::RaycastHit hit;
            // From y = 5 with length 10 the ray ends at y = -5, well past the box that spans -0.5
            // to 0.5, so only the mask can cause a miss.
            const bool got =
                Physics::Raycast(Vector3(float(i) * 3, 5, 0), Vector3(0, -1, 0), hit, 10, c.mask);
            EXPECT_EQ(got, c.hits[i]) << c.what << " / " << layers[i];
            if (got) {
                EXPECT_EQ(hit.gameObject->name(), layers[i]);
            }
        }
    }
    EXPECT_EQ(engine::LayerMask::NameToLayer("ground"), 8);
    // An unknown name gives -1, which is not a layer number and must not be used as a shift count
    // for a mask.
    EXPECT_EQ(engine::LayerMask::NameToLayer("no such layer"), -1);
}

// Rays first look only at the colliders of their mask near their segment; the answer must be
// the broadphase walk's in every case, down to the bit: on roads of touching segments (rays at
// the seams meet two tops at once), through rotated boxes, capsules, controllers and triggers,
// after moves and a layer change.
TEST_F(QueryTest, RaysAnswerExactlyAsTheBroadphaseWalk) {
    // A fixed seed repeats the same scene and rays on each run of a build, so the ray number in a
    // failure message is enough to find the case again.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    const std::array<std::string_view, 3> layers = {"Default", "ground", "Water"};
    // Segments made out of order, so that neither order of the two tops at a seam is favoured.
    std::vector<int> segments(18);
    for (int i = 0; i < 18; ++i)
        segments[std::size_t(i)] = i;
    std::shuffle(segments.begin(), segments.end(), rng);
    // Three columns at x = 0, 3 and 6, each of six segments 4 long. Segment 8 is column 1, row 2,
    // centred at (3, -0.5, 10) and covering z 8 to 12, so it shares the seam at z = 12 with
    // segment 9. The tops lie at y = 0, and a width of 2.6 leaves gaps of 0.4 between columns.
    for (int i : segments) {
        Box("seg", Vector3(float(i / 6) * 3, -0.5f, float(i % 6) * 4 + 2), Vector3(2.6f, 1, 4),
            "general", "ground");
    }
    std::vector<engine::BoxCollider*> boxes;
    // The layer follows i % 3 and the trigger flag i % 5, so triggers turn up on different layers:
    // box 0 on Default, 5 on Water, 10 on ground.
    for (int i = 0; i < 25; ++i) {
        auto& box = Box("box", Vector3(unit(rng) * 8 - 1, unit(rng) * 3, unit(rng) * 24),
                        Vector3(0.2f + unit(rng), 0.2f + unit(rng), 0.2f + unit(rng)), "Untagged",
                        layers[std::size_t(i) % layers.size()], i % 5 == 0);
        box.transform().setEulerAngles(Vector3(unit(rng), unit(rng), unit(rng)) * 360.0f);
        boxes.push_back(&box);
    }
    for (int i = 0; i < 6; ++i) {
        auto& capsule = Create("capsule").AddComponent<engine::CapsuleCollider>();
        capsule.transform().setPosition(Vector3(unit(rng) * 8 - 1, 1, unit(rng) * 24));
        capsule.transform().setEulerAngles(Vector3(0, 0, unit(rng) * 180));
        // Directions 0, 1 and 2 choose the axis the capsule lies along; six capsules give two of
        // each.
        capsule.setDirection(i % 3);
    }
    Controller("runner", Vector3(3, 0, 5));
    const std::uint32_t masks[] = {Physics::kAllLayers, Physics::kDefaultRaycastLayers,
                                   Mask({"ground"}), Mask({"Default", "Water"})};
    const QueryTriggerInteraction triggers[] = {QueryTriggerInteraction::UseGlobal,
                                                QueryTriggerInteraction::Ignore};
    // Compares bytes and not values, since == takes -0 and +0 for equal and would hide a
    // difference in sign. It is only meaningful when both rays hit, and it is called only then.
    auto same = [](const engine::RaycastHit& a, const engine::RaycastHit& b) {
        return a.collider == b.collider && std::memcmp(&a.point, &b.point, sizeof a.point) == 0 &&
               std::memcmp(&a.normal, &b.normal, sizeof a.normal) == 0 &&
               std::memcmp(&a.distance, &b.distance, sizeof a.distance) == 0;
    };
    // Counted over all rounds, to prove at the end that both outcomes were really exercised.
    int hits = 0, misses = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4000; ++i) {
            // Origins reach a little beyond the road on each side and from y = -0.5 to 3.5, so
            // some rays start inside shapes or beneath the tops and some miss everything.
            Vector3 origin(unit(rng) * 9 - 1.5f, unit(rng) * 4 - 0.5f, unit(rng) * 25 - 0.5f);
            Vector3 dir(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f);
            // Every fourth ray goes to a multiple of 4 between 0 and 24. Ray 4 gets z = 4 % 7 * 4
            // = 16, the seam between the segments covering 12 to 16 and 16 to 20; 0 and 24 are the
            // road's outer ends.
            if (i % 4 == 0) {
                origin.z = float(i % 7) * 4;  // straight down onto a seam between two segments
                dir = Vector3(0, -1, 0);
            }
            // A third of the rays are at most 1.05 long and often end before reaching anything;
            // the others run from 1 to 21 units and cross many shapes.
            const float length = i % 3 == 0 ? 0.05f + unit(rng) : 1 + unit(rng) * 20;
            const std::uint32_t mask = masks[std::size_t(i) % std::size(masks)];
            // Dividing by 4 first makes the trigger policy change only after a full cycle of
            // masks: rays 0 to 3 take the four masks under UseGlobal, rays 4 to 7 the same four
            // under Ignore.
            const QueryTriggerInteraction q = triggers[std::size_t(i / 4) % std::size(triggers)];
            engine::RaycastHit indexed, walked;
            // The switch belongs to the world, not to the query, so it must be set before each of
            // the two calls. Nothing moves between them, and both see the same scene.
            world().setQueryIndex(true);
            const bool a = Physics::Raycast(origin, dir, indexed, length, mask, q);
            world().setQueryIndex(false);
            const bool b = Physics::Raycast(origin, dir, walked, length, mask, q);
            // Asserting stops at the first disagreement, which keeps one defect from printing
            // thousands of failures and keeps same() from comparing a hit with a miss.
            ASSERT_EQ(a, b) << "ray " << i << " of round " << round;
            if (a) {
                ASSERT_TRUE(same(indexed, walked)) << "ray " << i << " of round " << round;
                ++hits;
            } else {
                ++misses;
            }
        }
        // The walk left the index off. It is turned on again before the scene changes, so that the
        // moves, the layer change and the step happen with the index in use.
        world().setQueryIndex(true);
        for (engine::BoxCollider* box : boxes)
            box->transform().Translate(Vector3(unit(rng) - 0.5f, 0, unit(rng) - 0.5f));
        // Box 0 leaves Default after the first round and box 1 leaves ground after the second, so
        // masks that used to find them no longer do, and an index holding old layers would answer
        // differently.
        boxes[round]->gameObject().setLayer(Layer("Water"));
        Step(1);
    }
    // Of 12000 rays at least a quarter must hit and a quarter must miss. If a change of the scene
    // breaks this, the comparison above has lost its worth even though it passes.
    EXPECT_GT(hits, 3000);
    EXPECT_GT(misses, 3000);
}

// Unturned boxes and capsules take a shorter test than turned ones; its answers must be the
// general test's to the bit (the broadphase walk uses that one) where rounding and signs of zero
// are at stake: rays starting on a face, along a face or an edge, onto a box of no thickness, with
// direction components of -0 or too small to count, far from the origin, onto a falling body, and
// onto capsules and a controller from outside, from inside and past their caps.
TEST_F(QueryTest, UnturnedShapesAnswerAsTheGeneralTest) {
    // The slab's top is y = 0 and its sides are x and z = ±2, round numbers that let the rays
    // below start or run exactly on a face, an edge or a corner.
    Box("slab", Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    Box("sheet", Vector3(10, 1, 0), Vector3(2, 0, 2));
    Box("far", Vector3(-9000.25f, -3.75f, 7000.5f), Vector3(3.3f, 0.7f, 1.1f));
    Box("negative", Vector3(-5, -0.0f, -5), Vector3(1, 2, 1));
    auto& falling = Box("falling", Vector3(20, 3, 0), Vector3(1, 1, 1));
    falling.gameObject().AddComponent<engine::Rigidbody>();
    // The capsules stand at x = 30, 34 and 38 and lie along x, y and z in that order; the rays
    // below depend on these places.
    for (int axis = 0; axis < 3; ++axis) {
        auto& capsule = Create("capsule").AddComponent<engine::CapsuleCollider>();
        capsule.transform().setPosition(Vector3(30 + 4 * float(axis), 1, 0));
        capsule.setDirection(axis);
    }
    Controller("runner", Vector3(-20, 0, 0));
    // Ten steps set the body falling, so its pose comes from the simulation and not from the
    // transform it was built with.
    Step(10);
    // Small enough not to shift the hit noticeably over a ray of length 3, yet not zero, so a test
    // that compares a direction component with exactly 0 takes another path.
    const float tiny = 1e-13f;
    struct Ray {
        const char* what;
        Vector3 origin;
        Vector3 dir;
        float length;
    };
    // Lengths matter as much as places. From y = 1.05 down to the slab's top at 0, a length of 1.1
    // hits and 1.0 falls short. The corner ray runs from (3, 1, 3) along (-1, -1, -1) and meets
    // (2, 0, 2), the slab's very corner, after about 1.73 units.
    const Ray rays[] = {
        {"down onto the top", Vector3(0.3f, 1.05f, -1.2f), Vector3(-0.0f, -1, -0.0f), 1.1f},
        {"down, unsigned zeros", Vector3(0.3f, 1.05f, -1.2f), Vector3(0, -1, 0), 1.1f},
        {"from the top face", Vector3(1, 0, 1), Vector3(0, -1, 0), 1},
        {"from inside", Vector3(0, -0.5f, 0), Vector3(0, -1, 0), 5},
        {"along the side face", Vector3(2, 1, 0), Vector3(0, -1, 0), 3},
        {"down the edge", Vector3(2, 1, 2), Vector3(-0.0f, -1, 0), 3},
        {"at the corner", Vector3(3, 1, 3), Vector3(-1, -1, -1), 5},
        {"up from below", Vector3(-1.5f, -3, 0.25f), Vector3(0, 1, 0), 4},
        {"sideways", Vector3(-7, -0.5f, 0.5f), Vector3(1, 0, -0.0f), 10},
        {"almost straight", Vector3(0.5f, 2, 0.5f), Vector3(tiny, -1, -tiny), 3},
        {"onto the sheet", Vector3(10.5f, 2, -0.5f), Vector3(0, -1, 0), 2},
        {"along the sheet", Vector3(8, 1, 0), Vector3(1, 0, 0), 4},
        {"far away", Vector3(-9000, -2, 7000.25f), Vector3(-0.0f, -1, 0), 2},
        {"zero coordinates", Vector3(-0.0f, 3, -0.0f), Vector3(-5, -0.0f, -5), 20},
        {"onto the body", Vector3(20.25f, 6, 0.25f), Vector3(0, -1, 0), 10},
        {"short of the top", Vector3(0, 1.05f, 0), Vector3(0, -1, 0), 1.0f},
        {"down onto a standing capsule", Vector3(34.2f, 4, 0.1f), Vector3(-0.0f, -1, 0), 2.1f},
        {"across a lying capsule", Vector3(30.3f, 1.2f, -3), Vector3(0, 0, 1), 6},
        {"past a cap", Vector3(28, 1, 0), Vector3(1, -0.0f, 0), 3},
        {"along an axis", Vector3(38, 1, -4), Vector3(0, 0, 1), 6},
        {"from inside a capsule", Vector3(34, 1, 0), Vector3(1, 0, 0), 3},
        {"grazing a capsule", Vector3(33.5f, 3, 0), Vector3(0, -1, 0), 5},
        {"onto the controller", Vector3(-20.3f, 3, 0.2f), Vector3(0, -1, -0.0f), 1.2f},
        {"out of the controller", Vector3(-20, 1, 0), Vector3(0.6f, -0.8f, 0), 4},
    };
    int hits = 0;
    for (const Ray& ray : rays) {
        engine::RaycastHit indexed, walked;
        world().setQueryIndex(true);
        const bool a = Physics::Raycast(ray.origin, ray.dir, indexed, ray.length);
        world().setQueryIndex(false);
        const bool b = Physics::Raycast(ray.origin, ray.dir, walked, ray.length);
        // Both must agree on hit or miss before the hit data can be compared; when both miss there
        // is nothing further to check.
        ASSERT_EQ(a, b) << ray.what;
        if (!a)
            continue;
        ++hits;
        EXPECT_TRUE(indexed.collider == walked.collider) << ray.what;
        // Byte comparison again, because a normal of (-0, 1, 0) equals (0, 1, 0) by value and the
        // sign of zero is one of the things at stake here.
        EXPECT_EQ(std::memcmp(&indexed.point, &walked.point, sizeof indexed.point), 0) << ray.what;
        EXPECT_EQ(std::memcmp(&indexed.normal, &walked.normal, sizeof indexed.normal), 0)
            << ray.what;
        EXPECT_EQ(std::memcmp(&indexed.distance, &walked.distance, sizeof indexed.distance), 0)
            << ray.what;
    }
    // Some of the 24 rays are meant to miss. This lower bound catches a scene that has drifted
    // away from its rays, where both paths would agree on nothing.
    EXPECT_GE(hits, 16);
    // And the answers are the right ones, not merely the same.
    world().setQueryIndex(true);
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0.3f, 1.05f, -1.2f), Vector3(0, -1, 0), hit, 1.1f));
    EXPECT_EQ(hit.gameObject->name(), "slab");
    EXPECT_FLOAT_EQ(hit.distance, 1.05f);
    EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
    // The vector comparison above accepts -0, so the signs are looked at separately: the unused
    // components of the normal must be positive zeros.
    EXPECT_FALSE(std::signbit(hit.normal.x) || std::signbit(hit.normal.z));
    // The origin is the slab's centre. A ray does not hit the shape it starts in, and nothing else
    // lies below.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, -0.5f, 0), Vector3(0, -1, 0), hit, 5));
    ASSERT_TRUE(Physics::Raycast(Vector3(10.5f, 2, -0.5f), Vector3(0, -1, 0), hit, 2));
    EXPECT_EQ(hit.gameObject->name(), "sheet");
    // The sheet is at y = 1, one unit below the origin. The tolerance is wider than elsewhere
    // because of the sliver of thickness.
    EXPECT_NEAR(hit.distance, 1, 1e-3f);  // a box of no size keeps a sliver of thickness
}

TEST_F(QueryTest, RaysSeeEveryTurnOfAShape) {
    // A long plank along x: turned a quarter about y it lies along z instead. Rays down at
    // (1.5, z = 0) and (0, z = 1.5) tell which way it lies; each answer must also be the
    // broadphase walk's, to the bit.
    auto& plank = Box("plank", Vector3(0, -0.5f, 0), Vector3(4, 1, 0.5f));
    // A body built unturned that its steps turn: it lands on a ramp.
    auto& tumbler = Box("tumbler", Vector3(20, 2, 0), Vector3(4, 0.5f, 0.5f));
    auto& body = tumbler.gameObject().AddComponent<engine::Rigidbody>();
    auto& ramp = Box("ramp", Vector3(20, -1, 0), Vector3(40, 1, 40));
    // The tilt is about 17 degrees around z, enough to turn the long box that lands on it.
    ramp.transform().setRotation(glm::angleAxis(0.3f, Vector3(0, 0, 1)));
    Step(1);
    // Asks with and without the index, reports any difference, and hands back the indexed answer.
    // It ends with the index on, so the transform changes and steps that follow run with it.
    const auto rayDown = [&](float x, float z, engine::RaycastHit& hit) {
        engine::RaycastHit walked;
        world().setQueryIndex(true);
        const bool a = Physics::Raycast(Vector3(x, 3, z), Vector3(0, -1, 0), hit, 10);
        world().setQueryIndex(false);
        const bool b = Physics::Raycast(Vector3(x, 3, z), Vector3(0, -1, 0), walked, 10);
        world().setQueryIndex(true);
        EXPECT_EQ(a, b);
        if (a && b) {
            EXPECT_TRUE(hit.collider == walked.collider);
            EXPECT_EQ(std::memcmp(&hit.point, &walked.point, sizeof hit.point), 0);
            EXPECT_EQ(std::memcmp(&hit.normal, &walked.normal, sizeof hit.normal), 0);
            EXPECT_EQ(std::memcmp(&hit.distance, &walked.distance, sizeof hit.distance), 0);
        }
        return a;
    };
    const auto lies = [&](const char* what) {
        engine::RaycastHit alongX, alongZ;
        // The name has to be checked, because the ramp reaches under the plank. With the plank
        // turned away, the ray at x = 1.5 goes on to the ramp's top near y = -6.2, before its own
        // end at y = -7, and still counts as a hit.
        const bool x = rayDown(1.5f, 0, alongX) && alongX.gameObject->name() == "plank";
        const bool z = rayDown(0, 1.5f, alongZ) && alongZ.gameObject->name() == "plank";
        SCOPED_TRACE(what);
        return std::string(x ? "x" : "") + (z ? "z" : "");
    };
    // The plank covers x -2 to 2 and z -0.25 to 0.25, so only the ray at x = 1.5 finds it. After a
    // quarter turn the two ranges change places and only the ray at z = 1.5 does.
    EXPECT_EQ(lies("as built"), "x");
    const Quaternion quarter = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
    plank.transform().setRotation(quarter);
    EXPECT_EQ(lies("turned a quarter"), "z");
    plank.transform().setRotation(Quaternion(1, 0, 0, 0));
    EXPECT_EQ(lies("turned back"), "x");
    // A thousandth of a radian moves the plank's ends by only 0.002, so the same ray must find it,
    // but the shape no longer counts as exactly unturned. The bitwise check in rayDown covers that
    // border.
    plank.transform().setRotation(glm::angleAxis(1e-3f, Vector3(0, 1, 0)));
    EXPECT_EQ(lies("turned a hair"), "x");
    plank.transform().setRotation(quarter);
    // The earlier turns were queried straight away; here a step takes up the new rotation before
    // the ray does.
    Step(1);
    EXPECT_EQ(lies("turned and stepped"), "z");

    // A body's pose is written by its steps; once it is no body the last of them stays.
    Step(40);
    // Read before the body goes, as the place to aim the rays at.
    const Vector3 at = tumbler.transform().position();
    const Quaternion turned = tumbler.transform().rotation();
    // For a turn about z this component is the sine of half the angle, so 0.05 asks for about 6
    // degrees. Without a real turn the checks below would pass on an unturned box and prove
    // nothing.
    ASSERT_GT(std::fabs(turned.z), 0.05f);
    // Only the Rigidbody is destroyed; the game object and its box collider stay and must keep the
    // pose the last step gave them.
    scene().DestroyImmediate(body);
    int hits = 0;
    // The box is 4 long, so with a tilt near the ramp's it still covers about 1.9 to each side of
    // its centre, and all five offsets up to 1.5 fall on it.
    for (const float dx : {-1.5f, -0.75f, 0.0f, 0.75f, 1.5f}) {
        engine::RaycastHit hit;
        if (rayDown(at.x + dx, at.z, hit) && hit.gameObject->name() == "tumbler")
            ++hits;
    }
    EXPECT_EQ(hits, 5);
}

// The trigger hangs above the floor in the ray's path, so the nearest hit tells whether triggers
// counted: its name if they did, the floor's if they were passed through.
TEST_F(QueryTest, TriggersAreHitUnlessTheQueryOrTheSettingSaysOtherwise) {
    Box("trigger", Vector3(0, 2, 0), Vector3(2, 1, 2), "Untagged", "Default", true);
    Box("floor", Vector3(0, 0, 0), Vector3(2, 1, 2));
    auto first = [&](QueryTriggerInteraction q) {
        engine::RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10,
                                     Physics::kDefaultRaycastLayers, q));
        // A miss is already reported by the expectation; the placeholder only keeps the empty
        // reference from being followed.
        return hit.gameObject ? hit.gameObject->name() : std::string("<none>");
    };
    EXPECT_EQ(first(QueryTriggerInteraction::UseGlobal), "trigger");
    EXPECT_EQ(first(QueryTriggerInteraction::Ignore), "floor");
    EXPECT_EQ(first(QueryTriggerInteraction::Collide), "trigger");
    // The setting changes what UseGlobal means and nothing else: an explicit Collide still finds
    // the trigger afterwards.
    Physics::setQueriesHitTriggers(false);
    EXPECT_EQ(first(QueryTriggerInteraction::UseGlobal), "floor");
    EXPECT_EQ(first(QueryTriggerInteraction::Collide), "trigger");
}

TEST_F(QueryTest, HitReportsPointNormalDistanceAndOwner) {
    auto& box = Box("turned", Vector3(0, 0, 10), Vector3(2, 2, 2));
    box.transform().setEulerAngles(Vector3(0, 45, 0));
    engine::RaycastHit hit;
    // The direction has length 3 on purpose. The distance must come out in world units, about
    // 8.59, and not as a multiple of the direction, which would be about 2.86.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 3), hit));
    // The turned box shows its edge: sqrt(2) from its centre.
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(hit.point.z, 10.0f - std::sqrt(2.0f), 1e-4f);
    // The ray meets the edge where two faces join, and either may be reported. Their normals
    // differ only in the sign of x, hence the absolute value; z points back at the ray for both.
    EXPECT_NEAR(std::fabs(hit.normal.x), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(hit.normal.z, -std::sqrt(0.5f), 1e-4f);
    EXPECT_TRUE(hit.collider == engine::Ref<engine::Collider>(box));
    EXPECT_TRUE(hit.gameObject == engine::Ref<engine::GameObject>(box.gameObject()));
    EXPECT_TRUE(hit.transform == engine::Ref<engine::Transform>(box.transform()));

    auto& capsule = Create("capsule").AddComponent<engine::CapsuleCollider>();
    capsule.transform().setPosition(Vector3(5, 0, 0));
    capsule.setDirection(0);  // lying along x, caps at x = 4 and 6
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(1, 0, 0), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    // The cap begins at distance 4, so a length of 3.9 ends just before it.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(1, 0, 0), hit, 3.9f));
}

TEST_F(QueryTest, LineOfSightFromInsideOneControllerToAnother) {
    auto& patient = Controller("patient", Vector3(0, 0, 0));
    auto& racer = Controller("racer", Vector3(0, 0, 1.8f));
    const Vector3 eye(0, 0.5f, 0);
    // Start and end are copied as values here, so they stay usable after the racer is destroyed
    // further down.
    const Vector3 start = patient.transform().position() + eye;
    const Vector3 end = racer.transform().position() + eye;
    engine::RaycastHit hit;
    // The line starts inside the patient's own capsule: that one is not hit.
    ASSERT_TRUE(Physics::Linecast(start, end, hit));
    EXPECT_TRUE(hit.transform == engine::Ref<engine::Transform>(racer.transform()));

    // The wall covers z 0.85 to 0.95, between the two controllers, and so becomes the nearer hit
    // until its object is made inactive.
    auto& wall = Box("wall", Vector3(0, 0.5f, 0.9f), Vector3(2, 2, 0.1f));
    ASSERT_TRUE(Physics::Linecast(start, end, hit));
    EXPECT_EQ(hit.gameObject->name(), "wall");
    wall.gameObject().SetActive(false);
    ASSERT_TRUE(Physics::Linecast(start, end, hit));
    EXPECT_EQ(hit.gameObject->name(), "racer");

    // A controller switched off is no collider for rays.
    racer.setEnabled(false);
    EXPECT_FALSE(Physics::Linecast(start, end, hit));
    racer.setEnabled(true);
    EXPECT_TRUE(Physics::Linecast(start, end, hit));
    // The racer reference must not be used after this call. With the racer gone, only the capsule
    // around the line's start is left, and that one is not hit.
    scene().DestroyImmediate(racer.gameObject());
    EXPECT_FALSE(Physics::Linecast(start, end, hit));
}

TEST_F(QueryTest, QueriesSeeObjectsMovedSinceTheLastStep) {
    auto& box = Box("box", Vector3(0, 0, 0), Vector3(1, 1, 1));
    engine::GameObject& parent = Create("parent");
    auto& child = Box("child", Vector3(0, 0, 0), Vector3(1, 1, 1));
    child.transform().SetParent(&parent.transform());
    Step(1);
    // No step follows the move: the query itself has to take up the new pose.
    box.transform().setPosition(Vector3(10, 0, 0));
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(10, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject->name(), "box");
    // Moving an ancestor moves the collider too.
    parent.transform().setPosition(Vector3(-10, 0, 0));
    ASSERT_TRUE(Physics::Raycast(Vector3(-10, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject->name(), "child");
    // So does a change of scale.
    child.transform().setLocalScale(Vector3(4, 1, 1));
    // Four times as wide, the child covers x -12 to -8. At its old width it ended at -10.5, and a
    // ray at -11.9 would have missed.
    ASSERT_TRUE(Physics::Raycast(Vector3(-11.9f, 5, 0), Vector3(0, -1, 0), hit));
}

TEST_F(QueryTest, EveryKindOfHierarchyMoveIsSeenByTheNextQuery) {
    // level / road / segments / seg (collider), with a busy sibling tree under road.
    engine::GameObject& level = Create("level");
    engine::GameObject& road = Create("road", &level);
    engine::GameObject& segments = Create("segments", &road);
    engine::GameObject& other = Create("other", &road);
    engine::GameObject& npc = Create("npc", &road);
    engine::GameObject& bone = Create("bone", &npc);
    auto& seg = Box("seg", Vector3(0, 0, 0), Vector3(1, 1, 1));
    seg.transform().SetParent(&segments.transform());
    auto& sibling = Box("sibling", Vector3(0, 0, 3), Vector3(1, 1, 1));
    sibling.transform().SetParent(&segments.transform());
    engine::Vector3 expected(0, 0, 0);
    // Reads expected by reference, so the caller must update it before each call. The second ray,
    // far from every object, checks that the scene has not begun to answer where nothing is.
    auto seen = [&](const char* what) {
        engine::RaycastHit hit;
        const bool got = Physics::Raycast(expected + Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10);
        EXPECT_TRUE(got && hit.gameObject->name() == "seg") << what;
        EXPECT_FALSE(Physics::Raycast(Vector3(50, 5, 50), Vector3(0, -1, 0), 10)) << what;
    };
    seen("start");
    Step(1);
    struct Move {
        const char* what;
        std::function<void()> apply;
        Vector3 at;
    };
    // Each move builds on the ones before, so the order is fixed. The road is 5 along x from the
    // level at (0, 0, 7); a turn of 90 degrees about y carries that offset to (0, 0, -5), giving
    // (0, 0, 2). In the turned frame the parent's local step of 1 along z then becomes 1 along x,
    // giving (1, 0, 2).
    const Move moves[] = {
        {"grandparent moved", [&] { road.transform().setPosition(Vector3(5, 0, 0)); }, {5, 0, 0}},
        {"root moved", [&] { level.transform().setPosition(Vector3(0, 0, 7)); }, {5, 0, 7}},
        {"turned about the root",
         [&] { level.transform().setEulerAngles(Vector3(0, 90, 0)); },
         {0, 0, 2}},
        {"reparented", [&] { seg.transform().SetParent(&other.transform(), false); }, {0, 0, 2}},
        {"parent moved after reparenting",
         [&] { other.transform().setLocalPosition(Vector3(0, 0, 1)); },
         {1, 0, 2}},
        {"back to the root", [&] { seg.transform().SetParent(nullptr); }, {1, 0, 2}},
        {"root collider moved",
         [&] { seg.transform().setPosition(Vector3(-4, 0, -4)); },
         {-4, 0, -4}},
    };
    for (const Move& m : moves) {
        // A sibling tree keeps changing all along, stamping the shared ancestors.
        bone.transform().setLocalEulerAngles(Vector3(0, 10.0f * float(&m - moves), 0));
        m.apply();
        expected = m.at;
        seen(m.what);
        seen(m.what);  // a second query with nothing changed in between
        // The first two queries see the move before any step; the one after this shows that
        // stepping does not bring back an older pose.
        Step(1);
        seen(m.what);
    }
}

// A controller's own move is checked alone at the next sync; whatever else happens between the
// move and the query must still be seen by it.
TEST_F(QueryTest, WhatFollowsAControllersMoveIsSeenByTheNextQuery) {
    struct Case {
        const char* what;
        // Runs after the move; returns where a ray straight down must hit, and what.
        std::function<std::pair<Vector3, std::string>()> then;
        bool carries = false;  // a box rides on the controller (its moves then move another)
    };
    // The cases below capture these pointers by reference, since the objects are made anew for
    // each case after the table has been built. Each must be set before its case runs.
    engine::CharacterController* cc = nullptr;
    engine::BoxCollider* rider = nullptr;  // a box carried by the controller
    engine::BoxCollider* crate = nullptr;
    engine::BoxCollider* base = nullptr;  // on the controller's parent object
    const Vector3 down(0, -1, 0);
    const Case cases[] = {
        {"nothing",
         [&] {
             return std::pair{cc->transform().position(), std::string("runner")};
         }},
        {"the controller turned",
         [&] {
             cc->transform().setEulerAngles(Vector3(0, 30, 0));
             return std::pair{cc->transform().position(), std::string("runner")};
         }},
        {"its radius widened",
         [&] {
             // The ray comes down 1.2 off the axis, which is within the new radius of 1.5, so it
             // tells whether the widening was taken up.
             cc->setRadius(1.5f);
             return std::pair{cc->transform().position() + Vector3(1.2f, 0, 0),
                              std::string("runner")};
         }},
        {"a box moved once",
         [&] {
             crate->transform().setPosition(Vector3(30, 0.5f, 0));
             return std::pair{Vector3(30, 0, 0), std::string("crate")};
         }},
        {"the box it carries",
         [&] {
             return std::pair{rider->transform().position(), std::string("rider")};
         },
         true},
        {"its parent's box grown",
         [&] {
             // A width of 40 reaches 20 to each side, so a ray 15 out from the carrier lands on it
             // once the new size is known. The ray starts 10 above the carrier, not above the
             // controller.
             base->setSize(Vector3(40, 1, 1));
             return std::pair{Vector3(-15, 0, 0) + base->transform().position(),
                              std::string("carrier")};
         }},
        {"the box picked up",
         [&] {
             // SetParent comes first, so that (0, 0, 4) is read in the controller's frame.
             // TransformPoint gives the same place in the world for the ray.
             crate->transform().SetParent(&cc->transform());
             crate->transform().setLocalPosition(Vector3(0, 0, 4));
             return std::pair{cc->transform().TransformPoint(Vector3(0, 0, 4)),
                              std::string("crate")};
         }},
        {"the crate switched off",
         [&] {
             crate->setEnabled(false);
             // An empty name means that the crate must not be found where it stood.
             return std::pair{crate->transform().position(), std::string()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh scene, so that a grown box or a widened controller cannot affect
        // the next.
        Restart();
        engine::GameObject& carrier = Create("carrier");
        // Rays aimed at the controller's height start 10 above it and are 20 long, ending around y
        // = -10. The carrier's centre, at -20, stays out of their reach.
        carrier.transform().setPosition(Vector3(0, -20, 0));
        base = &carrier.AddComponent<engine::BoxCollider>();
        cc = &Controller("runner", Vector3(0, 0, 0));
        cc->transform().SetParent(&carrier.transform());  // stays at the origin
        // Made only for its own case, because a controller that carries a collider moves more than
        // itself and would no longer test the plain move.
        if (c.carries) {
            rider = &Box("rider", Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
            rider->transform().SetParent(&cc->transform(), false);
            rider->transform().setLocalPosition(Vector3(0, 0, -3));
        }
        crate = &Box("crate", Vector3(20, 0.5f, 0), Vector3(1, 1, 1));
        Step(1);
        // State carries over between the passes, so the second and third also cover a change that
        // writes the same value again after yet another move.
        for (int i = 0; i < 3; ++i) {
            // The move has to come before the change, with no step or query between them; that
            // sequence is what the test is about.
            cc->Move(Vector3(1, 0, 0.5f));
            const auto [at, name] = c.then();
            engine::RaycastHit hit;
            const bool got = Physics::Raycast(at + Vector3(0, 10, 0), down, hit, 20, ~0u,
                                              QueryTriggerInteraction::Ignore);
            // Another object under the ray is acceptable here, just not the crate.
            if (name.empty()) {
                EXPECT_FALSE(got && hit.gameObject->name() == "crate");
            } else {
                EXPECT_TRUE(got && hit.gameObject->name() == name)
                    << (got ? hit.gameObject->name() : std::string("nothing"));
            }
        }
    }
}

TEST_F(QueryTest, FieldsWrittenDirectlyApplyAtTheNextStepOrSync) {
    auto& box = Box("box", Vector3(0, 0, 0), Vector3(1, 1, 1));
    box.setSize(Vector3(1, 6, 1));  // before any query: taken as the collider starts
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    // Half of the size 6 above the centre puts the top at y = 3. Later, a size of 2 gives 1, and a
    // centre raised by 1 gives 2, so each height shows which fields have been applied.
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-4f);
    Step(1);
    box.setSize(Vector3(1, 2, 1));
    box.gameObject().setLayer(Layer("Water"));
    Step(1);
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    // The box now belongs to Water, so a mask of Default alone passes through it.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), 10, Mask({"Default"})));
    box.setCenter(Vector3(0, 1, 0));
    // Here the sync takes up the field without a step.
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
}

TEST_F(QueryTest, OverlapBoxFillsTheCallersBufferOncePerCollider) {
    for (int i = 0; i < 15; ++i)
        Box("b" + std::to_string(i), Vector3(float(i) * 0.5f, 0, 0), Vector3(1, 1, 1));
    Box("far", Vector3(100, 0, 0), Vector3(1, 1, 1));
    std::array<engine::Ref<engine::Collider>, 10> buffer;
    // The query covers all 15 boxes of the row but the buffer holds ten, so the count returned is
    // the number written and not the number found.
    EXPECT_EQ(Physics::OverlapBox(Vector3(3.5f, 0, 0), Vector3(10, 1, 1), buffer), 10);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        ASSERT_TRUE(buffer[i]);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(buffer[i] == buffer[j]);
    }
    // Fewer than the buffer holds: the rest is left alone.
    std::array<engine::Ref<engine::Collider>, 10> small;
    // The query ends at x = 0.6. Box b2 begins at 0.5 and overlaps it, b3 begins at 1.0 and does
    // not.
    EXPECT_EQ(Physics::OverlapBox(Vector3(0, 0, 0), Vector3(0.6f, 0.4f, 0.4f), small),
              3);  // b0..b2
    EXPECT_FALSE(small[3]);
    EXPECT_EQ(Physics::OverlapBox(Vector3(0, 5, 0), Vector3(1, 1, 1), small), 0);
    // An empty span has no room for a result, so the answer is 0 even though boxes overlap the
    // probe.
    std::span<engine::Ref<engine::Collider>> none;
    EXPECT_EQ(Physics::OverlapBox(Vector3(0, 0, 0), Vector3(1, 1, 1), none), 0);
}

TEST_F(QueryTest, OverlapBoxHonoursMasksTriggersAndGaps) {
    Box("solid", Vector3(0, 0, 0), Vector3(1, 1, 1), "Untagged", "Default");
    Box("trigger", Vector3(0, 0, 0), Vector3(1, 1, 1), "Untagged", "Default", true);
    Box("ground", Vector3(0, 0, 0), Vector3(1, 1, 1), "Untagged", "ground");
    Box("beside", Vector3(1.52f, 0, 0), Vector3(1, 1, 1));  // 0.02 beyond the query box
    // Sorted, because the order of the results is not what this test is about. Only the first n
    // entries are read; the rest of the array was never filled.
    auto names = [&](std::uint32_t mask, QueryTriggerInteraction q) {
        std::array<engine::Ref<engine::Collider>, 10> found;
        const int n = Physics::OverlapBox(Vector3(0, 0, 0), Vector3(1, 1, 1), found, mask, q);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(found[i]->gameObject().name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Physics::kAllLayers, QueryTriggerInteraction::UseGlobal),
              (V{"ground", "solid", "trigger"}));
    EXPECT_EQ(names(Physics::kAllLayers, QueryTriggerInteraction::Ignore), (V{"ground", "solid"}));
    EXPECT_EQ(names(Mask({"ground"}), QueryTriggerInteraction::UseGlobal), (V{"ground"}));
}

// Overlaps skip the broadphase walk when at most one collider of the query is near the probe;
// what they return, in the walk's order, must be the same with and without the index: on a
// crowd of turned boxes, capsules, controllers, triggers and a falling body, for boxes and
// spheres of every size, masks and trigger policies, short buffers, and probes that are
// inverted or not finite.
TEST_F(QueryTest, OverlapsAnswerExactlyAsTheBroadphaseWalk) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(0, 1);
    const std::array<std::string_view, 3> layers = {"Default", "ground", "Water"};
    // Every fourth box is a trigger and every third is turned, so some are both, some one and some
    // neither.
    for (int i = 0; i < 30; ++i) {
        auto& box =
            Box("box" + std::to_string(i), Vector3(unit(rng) * 20, unit(rng) * 3, unit(rng) * 20),
                Vector3(0.2f + unit(rng), 0.2f + unit(rng), 0.2f + unit(rng)), "Untagged",
                layers[std::size_t(i) % layers.size()], i % 4 == 0);
        if (i % 3 == 0)
            box.transform().setEulerAngles(Vector3(unit(rng), unit(rng), unit(rng)) * 360.0f);
    }
    for (int i = 0; i < 5; ++i) {
        auto& capsule =
            Create("capsule" + std::to_string(i)).AddComponent<engine::CapsuleCollider>();
        capsule.transform().setPosition(Vector3(unit(rng) * 20, 1, unit(rng) * 20));
        capsule.setDirection(i % 3);
        Controller("runner" + std::to_string(i), Vector3(unit(rng) * 20, 0, unit(rng) * 20));
    }
    auto& falling = Box("falling", Vector3(10, 4, 10), Vector3(1, 1, 1));
    falling.gameObject().AddComponent<engine::Rigidbody>();
    const std::uint32_t masks[] = {Physics::kAllLayers, Physics::kDefaultRaycastLayers,
                                   Mask({"ground"}), Mask({"Default", "Water"})};
    const QueryTriggerInteraction triggers[] = {QueryTriggerInteraction::UseGlobal,
                                                QueryTriggerInteraction::Ignore};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Found = std::vector<const engine::Collider*>;
    // Even probes are boxes and odd ones spheres, which take half.x as radius. Room is how much of
    // the buffer the query may use and must not exceed its 4 entries.
    auto overlap = [&](bool indexed, int i, const Vector3& center, const Vector3& half,
                       std::size_t room) {
        world().setQueryIndex(indexed);
        std::array<engine::Ref<engine::Collider>, 4> buffer;
        const std::span<engine::Ref<engine::Collider>> out(buffer.data(), room);
        const std::uint32_t mask = masks[std::size_t(i) % std::size(masks)];
        const QueryTriggerInteraction q = triggers[std::size_t(i / 4) % std::size(triggers)];
        const int n = i % 2 == 0 ? Physics::OverlapBox(center, half, out, mask, q)
                                 : Physics::OverlapSphere(center, half.x, out, mask, q);
        // Plain pointers make the comparison one of identity and order. They are compared before
        // anything in the scene is moved or destroyed.
        Found found;
        for (int k = 0; k < n; ++k)
            found.push_back(buffer[std::size_t(k)].get());
        return found;
    };
    int none = 0, one = 0, several = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3000; ++i) {
            Vector3 center(unit(rng) * 22 - 1, unit(rng) * 4 - 0.5f, unit(rng) * 22 - 1);
            // Every fifth probe is up to four times larger, which brings in crowds; the small ones
            // mostly find one collider or none.
            Vector3 half = Vector3(unit(rng), unit(rng), unit(rng)) * (i % 5 == 0 ? 4.0f : 1.0f);
            if (i % 97 == 0)
                half.y = -half.y;  // inverted
            // Probe 0 gets infinity, 89 not-a-number, 178 infinity again. The two paths need only
            // agree on such input; no particular answer is demanded.
            if (i % 89 == 0)
                center.x = i % 2 == 0 ? inf : nan;
            const std::size_t room = 1 + std::size_t(i) % 4;
            const Found a = overlap(true, i, center, half, room);
            const Found b = overlap(false, i, center, half, room);
            // The vectors must match in order as well. With a short buffer the order also decides
            // which colliders are returned at all.
            ASSERT_EQ(a, b) << "probe " << i << " of round " << round;
            (a.empty() ? none : a.size() == 1 ? one : several)++;
        }
        world().setQueryIndex(true);
        Step(30);  // the body falls, the index is rebuilt for it
    }
    // Of 9000 probes, enough must fall in each class: none or one near the probe is the case that
    // can skip the walk, several is the case that cannot.
    EXPECT_GT(none, 1000);
    EXPECT_GT(one, 1000);
    EXPECT_GT(several, 300);
}

TEST_F(QueryTest, SphereCastFindsWhatARayWouldMiss) {
    Box("post", Vector3(0.8f, 0, 10), Vector3(1, 1, 1));  // its near face spans x 0.3..1.3
    engine::RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3(-0.5f, 0, 0), Vector3(0, 0, 1), hit));
    // The ray passes 0.8 beside the post, within the sphere's radius of 1. The sphere touches the
    // near edge when its centre is sqrt(1 - 0.64) = 0.6 short of the face at z = 9.5, so the
    // distance is about 8.9, the path of the centre.
    ASSERT_TRUE(Physics::SphereCast(Vector3(-0.5f, 0, 0), 1.0f, Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject->name(), "post");
    EXPECT_GT(hit.distance, 8.8f);
    EXPECT_LT(hit.distance, 9.5f);
}

TEST_F(QueryTest, DisabledAndInactiveCollidersAreInvisible) {
    auto& box = Box("box", Vector3(0, 0, 0), Vector3(1, 1, 1));
    std::array<engine::Ref<engine::Collider>, 4> found;
    // Asks with a ray and an overlap and requires them to agree, so neither kind of query can keep
    // seeing a collider the other has dropped.
    auto visible = [&] {
        const bool ray = Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), 10);
        const int overlaps = Physics::OverlapBox(Vector3(0, 0, 0), Vector3(1, 1, 1), found);
        EXPECT_EQ(ray, overlaps == 1);
        return ray;
    };
    EXPECT_TRUE(visible());
    box.setEnabled(false);
    EXPECT_FALSE(visible());
    box.setEnabled(true);
    EXPECT_TRUE(visible());
    box.gameObject().SetActive(false);
    EXPECT_FALSE(visible());
    box.gameObject().SetActive(true);
    EXPECT_TRUE(visible());
    // Switching off and on twice must leave exactly one collider registered, neither lost nor
    // doubled.
    EXPECT_EQ(world().colliderCount(), 1u);
    // Removes the collider alone, and the reference must not be used afterwards.
    scene().DestroyImmediate(box);
    EXPECT_FALSE(visible());
    EXPECT_EQ(world().colliderCount(), 0u);
}

TEST_F(QueryTest, DegenerateQueriesFindNothing) {
    Box("box", Vector3(0, 0, 0), Vector3(1, 1, 1));
    engine::RaycastHit hit;
    // A proper ray down from this origin would hit the box, so each of these misses comes from the
    // argument itself: no direction, no length, or a negative length.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, 0, 0), hit));
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 0));
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit, -3));
    // A line whose ends coincide has no direction and finds nothing.
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 5, 0), hit));
    // Inside the box looking out.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 1, 0), hit));
}

}  // namespace
}  // namespace physicstest
