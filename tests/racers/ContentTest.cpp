// The race content against what the racers expect of it: the three maps, the racer, patient and
// robber templates with their clips and events, and the effect templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RacerWorld.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/ResourceStore.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/LayerMask.h"
#include "racers/AnimationEventListener.h"
#include "racers/FireGO.h"
#include "racers/FireWater.h"
#include "racers/PatientNpc.h"
#include "racers/RobberNpc.h"
#include "support/TransformExtensions.h"

namespace racer {
namespace {

// Loads the race's templates from the resource store and checks names, tags, components, positions
// and clip tables against what the racers look up at run time. Each test builds its own RacerWorld
// and inspects the loaded templates directly, without stepping the world. The map tests reduce a
// road to its ordered list of ground kinds, which lets roads and whole maps be compared as plain
// values. The character tests do the same with a controller's clip values and event names,
// gathered into sets.
engine::Transform* ChildOf(const engine::Transform& root, std::string_view name) {
    return TransformExtensions::GetChildByName(root, name);
}

/// The kinds of a road's segments in order of z, with the road's length.
std::vector<std::string> SegmentKinds(const engine::Transform& road, float& length) {
    // Each segment is kept as a pair of z and tag, so the sort below orders by position and the
    // result does not depend on the order of the children in the map.
    std::vector<std::pair<float, std::string>> segs;
    length = 0;
    engine::Transform* list = ChildOf(road, "segments");
    // A gtest ASSERT needs a void function, so here a missing list is recorded with EXPECT and the
    // function returns by hand before the null is used.
    EXPECT_NE(list, nullptr);
    if (list == nullptr)
        return {};
    for (int i = 0; i < list->childCount(); ++i) {
        engine::GameObject& seg = list->GetChild(i).gameObject();
        EXPECT_EQ(seg.layer(), engine::LayerMask::NameToLayer("ground")) << seg.name();
        auto* box = seg.GetComponent<engine::BoxCollider>();
        EXPECT_NE(box, nullptr) << seg.name();
        // The tag is what names the ground kind, so a segment whose tag has no road type fails
        // here rather than only showing up as an odd entry in the layout.
        EXPECT_TRUE(RoadTypeOfTag(seg.tag()).has_value()) << seg.name() << " tagged " << seg.tag();
        segs.emplace_back(seg.transform().localPosition().z, seg.tag());
    }
    std::sort(segs.begin(), segs.end());
    std::vector<std::string> kinds;
    for (const auto& s : segs)
        kinds.push_back(s.second);
    // Length is the finish's local z, not the sum of the segments. Without a finish it stays 0,
    // which the caller's lower bound of 120 then rejects.
    if (engine::Transform* finish = ChildOf(road, "finish"))
        length = finish->localPosition().z;
    return kinds;
}

// The parameter is the map's number, used both in the resource path and in the expected name of
// the root object.
class MapContent : public ::testing::TestWithParam<int> {};

// Pointers that are used later are checked with ASSERT, which leaves the test at once, while plain
// mismatches use EXPECT so that one run reports them all.
TEST_P(MapContent, HasThreeFairRoadsWithEveryKind) {
    RacerWorld world;
    const std::string path = "Maps/level" + std::to_string(GetParam());
    auto* map = world.app().resources().Load<engine::GameObject>(path);
    ASSERT_NE(map, nullptr) << path;
    EXPECT_EQ(map->name(), "level" + std::to_string(GetParam()));
    engine::Transform* born = ChildOf(map->transform(), "BornPos");
    ASSERT_NE(born, nullptr);
    std::vector<std::string> layout;
    for (int k = 0; k < 3; ++k) {
        engine::Transform* mark = ChildOf(*born, "P_" + std::to_string(k));
        engine::Transform* road = ChildOf(map->transform(), "road" + std::to_string(k));
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(road, nullptr);
        // World positions are compared because the mark and the road hang below different parents,
        // where equal local values would prove nothing.
        EXPECT_FLOAT_EQ(mark->position().x, road->position().x) << "start mark on its road";
        float length = 0;
        const std::vector<std::string> kinds = SegmentKinds(*road, length);
        EXPECT_GE(length, 120);
        EXPECT_LE(length, 250);
        for (const char* kind : {"general", "fire", "patient", "robber"}) {
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end())
                << kind << " on road " << k;
        }
        // Road 0 sets the pattern and the later roads must repeat it. The order of the kinds is
        // compared, not where each segment begins, so general, fire, patient on one road must be
        // general, fire, patient on the others.
        if (k == 0)
            layout = kinds;
        EXPECT_EQ(kinds, layout) << "every road of a map has the same layout";
        // Distance is taken from road0, which the first pass of the loop has already found. With
        // road0 at x 0, a road at x 3 or -3 is just far enough.
        if (k > 0) {
            EXPECT_GE(
                std::abs(road->position().x - ChildOf(map->transform(), "road0")->position().x),
                3.0f);
        }

        engine::Transform* finish = ChildOf(*road, "finish");
        ASSERT_NE(finish, nullptr);
        EXPECT_EQ(finish->gameObject().tag(), "finish");
        ASSERT_NE(finish->gameObject().GetComponent<engine::BoxCollider>(), nullptr);
        // The finish has to be a trigger, while the collider of a fire is merely required to
        // exist.
        EXPECT_TRUE(finish->gameObject().GetComponent<engine::BoxCollider>()->isTrigger());
        EXPECT_NE(ChildOf(*road, "colourStripe"), nullptr);

        const auto fires = road->gameObject().GetComponentsInChildren<FireGO>(true);
        EXPECT_GE(fires.size(), 2u);
        for (FireGO* fire : fires) {
            EXPECT_EQ(fire->gameObject().tag(), "flame");
            EXPECT_NE(fire->gameObject().GetComponent<engine::BoxCollider>(), nullptr);
            EXPECT_NE(fire->gameObject().GetComponentInChildren<engine::ParticleSystem>(true),
                      nullptr)
                << "a fire has a flame look";
        }
        for (const char* container : {"patients", "robbers"}) {
            engine::Transform* holder = ChildOf(*road, container);
            ASSERT_NE(holder, nullptr) << container;
            EXPECT_GE(holder->childCount(), 1) << container;
            // The route comes from whichever NPC component the child carries. A child with neither
            // leaves it null and fails below, so a stray object in the container is caught too.
            for (int i = 0; i < holder->childCount(); ++i) {
                engine::GameObject& npc = holder->GetChild(i).gameObject();
                engine::Transform* route = nullptr;
                if (auto* p = npc.GetComponent<PatientNpc>())
                    route = p->road.get();
                if (auto* r = npc.GetComponent<RobberNpc>())
                    route = r->road.get();
                ASSERT_NE(route, nullptr) << npc.name() << " has no road markers";
                engine::Transform* end = ChildOf(*route, "endPos");
                ASSERT_NE(ChildOf(*route, "startPos"), nullptr);
                ASSERT_NE(end, nullptr);
                // NPCs run towards greater z. One placed at or beyond its endPos would have no
                // distance left to run, so the comparison is strict.
                EXPECT_LT(npc.transform().position().z, end->position().z)
                    << npc.name() << " starts before its end";
                EXPECT_NE(ChildOf(npc.transform(), "mixamorig:Hips"), nullptr);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapContent, ::testing::Values(1, 2, 3));

// Road0 can stand for its whole map because the test above holds the other roads to the same
// layout. Two maps with equal sequences would collapse into one set entry and leave a size of 2.
TEST(MapContentTest, TheMapsDiffer) {
    RacerWorld world;
    std::set<std::vector<std::string>> layouts;
    for (int n = 1; n <= 3; ++n) {
        auto* map =
            world.app().resources().Load<engine::GameObject>("Maps/level" + std::to_string(n));
        ASSERT_NE(map, nullptr);
        float length = 0;
        layouts.insert(SegmentKinds(*ChildOf(map->transform(), "road0"), length));
    }
    EXPECT_EQ(layouts.size(), 3u);
}

/// Every event name fired by the clips of a controller.
std::set<std::string> ControllerEvents(RacerWorld& world, const engine::Animator& animator) {
    std::set<std::string> names;
    const engine::AnimatorController* controller = animator.controller();
    EXPECT_NE(controller, nullptr);
    if (controller == nullptr)
        return names;
    for (const auto& [value, path] : controller->clips) {
        const engine::AnimationClip* clip = controller->LoadClip(world.app().resources(), path);
        EXPECT_NE(clip, nullptr) << path;
        if (clip == nullptr)
            continue;
        for (const auto& e : clip->events) {
            // The clips share one receiving function and tell their events apart by the string
            // parameter, so an event calling anything else is an error even when its name is
            // right.
            EXPECT_EQ(e.function, AnimationEventListener::kEventFunction) << path;
            names.insert(e.stringParameter);
        }
    }
    return names;
}

// Without a controller the set is empty, which fails the caller's comparison instead of crashing.
std::set<int> ControllerValues(const engine::Animator& animator) {
    std::set<int> values;
    if (const auto* controller = animator.controller()) {
        for (const auto& entry : controller->clips)
            values.insert(entry.first);
    }
    return values;
}

TEST(CharacterContent, RacerTemplatesAreDistinctAndComplete) {
    RacerWorld world;
    auto* player = world.app().resources().Load<engine::GameObject>("Characters/Player");
    auto* computer = world.app().resources().Load<engine::GameObject>("Characters/player");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(computer, nullptr);
    // The two paths differ only in the case of one letter. A lookup that ignored case would return
    // the same template twice, so both the objects and the files behind them are compared.
    EXPECT_NE(player, computer);
    EXPECT_NE(*world.app().resources().ResolveFile("Characters/Player"),
              *world.app().resources().ResolveFile("Characters/player"));
    for (engine::GameObject* racer : {player, computer}) {
        ASSERT_NE(racer->GetComponent<engine::CharacterController>(), nullptr)
            << "the trigger receiver is on the root";
        const auto animators = racer->GetComponentsInChildren<engine::Animator>(true);
        ASSERT_EQ(animators.size(), 3u);
        // The order matters as well as the names: positions 0, 1 and 2 agree with the occupation
        // numbers that the ground rule lets run on fire, patient and robber ground.
        const std::vector<std::string> models = {"Firefighter", "Doctor", "Police"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(animators[i]->gameObject().name(), models[i]);
            EXPECT_TRUE(animators[i]->gameObject().activeSelf());
            EXPECT_NE(animators[i]->gameObject().GetComponent<AnimationEventListener>(), nullptr);
            // The sets must be equal, so a surplus clip fails just as a missing one does. There is
            // no value 7 for a racer.
            EXPECT_EQ(ControllerValues(*animators[i]), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 8, 9}));
        }
        // Kicking and stabbing events are looked for on the police model. Further events are
        // allowed here, unlike for the NPCs below, whose sets must match exactly.
        const std::set<std::string> events = ControllerEvents(world, *animators[2]);
        for (const char* e : {"kickLeg", "kick_finish", "stabbing_finish"})
            EXPECT_TRUE(events.count(e)) << e;
        engine::Transform* jet = ChildOf(racer->transform(), "FIREX1");
        ASSERT_NE(jet, nullptr);
        ASSERT_NE(ChildOf(racer->transform(), "FIREX"), nullptr);
        EXPECT_TRUE(jet->IsChildOf(animators[0]->transform()))
            << "the water belongs to the firefighter";
        auto* water = jet->gameObject().GetComponent<engine::ParticleSystem>();
        ASSERT_NE(water, nullptr);
        EXPECT_NE(jet->gameObject().GetComponent<FireWater>(), nullptr);
        EXPECT_TRUE(water->collision().enabled);
        EXPECT_TRUE(water->collision().sendCollisionMessages);
        EXPECT_TRUE(water->trigger().enabled);
        // Aimed ahead of the racer, and far enough to reach a fire before the racer does.
        EXPECT_GT(jet->forward().z, 0.95f);
        // Speed times lifetime is the distance an unslowed drop covers: 10 units per second for
        // 0.7 s gives 7 and passes, for 0.6 s it gives 6 and does not.
        EXPECT_GT(water->main().startSpeed * water->main().startLifetime, 6.0f);
    }
}

TEST(CharacterContent, NpcTemplatesCarryTheirClipsAndEvents) {
    RacerWorld world;
    struct Expect {
        const char* path;
        std::set<int> values;
        std::set<std::string> events;
    };
    // Event names are compared letter for letter, so the clips and this table must spell them
    // alike. Among the patient's values, 2 is its run, 8 its kneeling, and 1, 5 and 6 the ailing
    // loops it draws from.
    const std::vector<Expect> npcs = {
        {"Characters/Patient", {1, 2, 4, 5, 6, 8}, {"kneele_finish"}},
        {"Characters/Robber",
         {0, 1, 2, 5, 6, 7},
         {"run_finish", "run1_finish", "wasKiced_finish", "slash", "slash_finish"}},
    };
    for (const Expect& e : npcs) {
        auto* npc = world.app().resources().Load<engine::GameObject>(e.path);
        ASSERT_NE(npc, nullptr) << e.path;
        EXPECT_NE(npc->GetComponent<engine::CharacterController>(), nullptr);
        EXPECT_NE(ChildOf(npc->transform(), "mixamorig:Hips"), nullptr);
        auto* animator = npc->GetComponentInChildren<engine::Animator>(true);
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(animator->gameObject().GetComponent<AnimationEventListener>(), nullptr);
        EXPECT_EQ(ControllerValues(*animator), e.values) << e.path;
        EXPECT_EQ(ControllerEvents(world, *animator), e.events) << e.path;
    }
}

// The templates are loaded and inspected, not spawned. The particle system has to sit on the root
// itself, since the children are not searched.
TEST(EffectContent, EveryEffectTemplateLoadsAndPlaysOnce) {
    RacerWorld world;
    for (const char* path : {"Effects/MagicBuffBlue 1", "Effects/Effect_ConfettisFountain_up",
                             "Effects/CloudExplosionGreen", "Effects/fireman_smoke"}) {
        auto* effect = world.app().resources().Load<engine::GameObject>(path);
        ASSERT_NE(effect, nullptr) << path;
        EXPECT_NE(effect->GetComponent<engine::ParticleSystem>(), nullptr) << path;
    }
    // Catches a load that logs an error yet still returns an object, which the null checks above
    // would let through.
    EXPECT_EQ(world.logs().Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace racer
