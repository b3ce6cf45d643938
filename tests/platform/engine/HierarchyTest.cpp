// Transforms, parenting, sibling order, lookups, hide flags, Ref handles and scene loads.
#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>

#include "Hook.h"
#include "Recorder.h"
#include "TestWorld.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/assets/Template.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectFactory.h"

namespace enginetest {
namespace {

using engine::Quaternion;
using engine::Vector3;
using ::testing::ElementsAre;

// Builds small object trees, changes them through transforms and the scene, and compares the
// result with values worked out by hand. Positions are compared by distance, as rotations leave
// rounding errors; names, counts and versions must match exactly. Recorder components write their
// callbacks to a journal shared between tests, so tests that read it clear it first. Tests that
// load scenes write their own content directory and restart the application on it before making
// objects.
MATCHER_P(Near, expected, "") {
    return glm::length(arg - expected) < 1e-4f;
}

class HierarchyTest : public TestWorld {
protected:
    // Registered so that JSON text can name a Recorder as a component type.
    HierarchyTest() { engine::ComponentRegistry::Instance().Register<Recorder>(); }
    std::vector<std::string> ChildNames(const engine::Transform& t) {
        std::vector<std::string> names;
        for (int i = 0; i < t.childCount(); ++i)
            names.push_back(t.GetChild(i).gameObject().name());
        return names;
    }
};

TEST_F(HierarchyTest, WorldPlacementComposesParentTranslationRotationAndScale) {
    engine::Transform& parent = Create("parent").transform();
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    engine::Transform& child = Create("child", &parent.gameObject()).transform();
    child.setLocalPosition({0, 0, 1});
    // +z rotated 90° about y is +x; scaled by 2.
    EXPECT_THAT(child.position(), Near(Vector3(12, 0, 0)));
    EXPECT_THAT(child.forward(), Near(Vector3(1, 0, 0)));
    EXPECT_THAT(child.lossyScale(), Near(Vector3(2, 2, 2)));
    // Going back to local undoes the parent in reverse: (10, 4, 0) less (10, 0, 0) is (0, 4, 0),
    // the turn about y leaves it alone, and halving gives (0, 2, 0).
    child.setPosition({10, 4, 0});
    EXPECT_THAT(child.localPosition(), Near(Vector3(0, 2, 0)));
    EXPECT_THAT(parent.InverseTransformPoint(parent.TransformPoint({1, 2, 3})),
                Near(Vector3(1, 2, 3)));
}

// World placements are remembered between reads: each read must still see a change made
// anywhere up the chain since the previous one, and equal what a fresh product gives.
TEST_F(HierarchyTest, WorldPlacementFollowsEveryChangeUpTheChainBetweenReads) {
    engine::Transform& root = Create("root").transform();
    engine::Transform& mid = Create("mid", &root.gameObject()).transform();
    engine::Transform& leaf = Create("leaf", &mid.gameObject()).transform();
    engine::Transform& other = Create("other").transform();
    other.setPosition({0, 0, 100});
    leaf.setLocalPosition({1, 0, 0});
    // Reads once before any change, so that there is a remembered placement which the first step
    // could wrongly return.
    EXPECT_THAT(leaf.position(), Near(Vector3(1, 0, 0)));
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 leafAt;
    };
    // The changes add up: each expected position holds after its own step and all those before it,
    // so the order matters.
    const Step steps[] = {
        {"root moves",
         [&] {
             root.setLocalPosition({0, 5, 0});
         },
         {1, 5, 0}},
        {"mid turns",
         [&] {
             // The leaf's (1, 0, 0) turned 90° about y is (0, 0, -1), then the root lifts it by 5.
             mid.setLocalEulerAngles({0, 90, 0});
         },
         {0, 5, -1}},
        {"root scales",
         [&] {
             root.setLocalScale({2, 2, 2});
         },
         {0, 5, -2}},
        {"leaf moves",
         [&] {
             // (2, 0, 0) turns to (0, 0, -2), and the root's scale doubles it to -4.
             leaf.setLocalPosition({2, 0, 0});
         },
         {0, 5, -4}},
        {"mid rotates in place",
         [&] {
             // Undoes the earlier turn, so the leaf's offset is (2, 0, 0) again, doubled to 4 by
             // the root. The next step keeps mid's local placement under an unscaled parent at z =
             // 100, which gives (2, 0, 100).
             mid.Rotate({0, -90, 0});
         },
         {4, 5, 0}},
        {"mid moves to another parent", [&] { mid.SetParent(&other, false); }, {2, 0, 100}},
        {"the old parent moves",
         [&] {
             // mid has left this parent, so the leaf must not move; a link kept to the old chain
             // would show here.
             root.setLocalPosition({50, 50, 50});
         },
         {2, 0, 100}},
        {"the new parent moves",
         [&] {
             other.setPosition({0, 1, 100});
         },
         {2, 1, 100}},
    };
    for (const Step& step : steps) {
        step.change();
        // The same point is read by position, by transforming the origin, from the matrix and
        // through the inverse, so a stale value in any of these paths is caught. Column 3 of a glm
        // matrix holds the translation.
        EXPECT_THAT(leaf.position(), Near(step.leafAt)) << step.what;
        EXPECT_THAT(leaf.TransformPoint({0, 0, 0}), Near(step.leafAt)) << step.what;
        EXPECT_THAT(Vector3(leaf.localToWorldMatrix()[3]), Near(step.leafAt)) << step.what;
        EXPECT_THAT(leaf.InverseTransformPoint(step.leafAt), Near(Vector3(0))) << step.what;
        EXPECT_THAT(Vector3(leaf.worldToLocalMatrix() * engine::Vector4(step.leafAt, 1)),
                    Near(Vector3(0)))
            << step.what;
    }
}

// The remembered matrices belong to one transform: a copy of an object whose matrices were
// read works out its own, and neither follows the other's later moves.
TEST_F(HierarchyTest, CopiesRememberTheirOwnWorldMatrices) {
    engine::Transform& parent = Create("parent").transform();
    engine::Transform& original = Create("original", &parent.gameObject()).transform();
    original.setLocalPosition({1, 0, 0});
    // The inverse of a move by (1, 0, 0) moves by (-1, 0, 0). Reading it here also means the
    // original has worked out its matrices before it is copied.
    EXPECT_THAT(Vector3(original.worldToLocalMatrix()[3]), Near(Vector3(-1, 0, 0)));
    const std::uint64_t originalStamp = original.worldMatrixStamp();
    engine::Transform& copy = scene().Instantiate(original.gameObject(), &parent).transform();
    EXPECT_THAT(Vector3(copy.localToWorldMatrix()[3]), Near(Vector3(1, 0, 0)));
    // Taken after the copy's matrix was read, so a later difference could come only from the
    // original's move.
    const std::uint64_t copyStamp = copy.worldMatrixStamp();
    original.setLocalPosition({0, 3, 0});
    EXPECT_THAT(Vector3(original.localToWorldMatrix()[3]), Near(Vector3(0, 3, 0)));
    EXPECT_THAT(Vector3(copy.localToWorldMatrix()[3]), Near(Vector3(1, 0, 0)));
    EXPECT_THAT(Vector3(copy.worldToLocalMatrix()[3]), Near(Vector3(-1, 0, 0)));
    // An unchanged transform keeps its stamp through further reads, while a moved one gets a
    // higher stamp at its next read.
    EXPECT_EQ(copy.worldMatrixStamp(), copyStamp);
    EXPECT_GT(original.worldMatrixStamp(), originalStamp);
    copy.setLocalPosition({0, 0, 7});
    EXPECT_THAT(Vector3(copy.worldToLocalMatrix()[3]), Near(Vector3(0, 0, -7)));
    EXPECT_THAT(Vector3(original.worldToLocalMatrix()[3]), Near(Vector3(0, -3, 0)));
}

// Writing what a transform already holds is no change: its placement version (and every cache
// and sync keyed on it) stays. Any other bits are a change, the other sign of zero included, as
// it can give other products.
TEST_F(HierarchyTest, AWriteOfTheHeldPlacementIsNoChange) {
    engine::Transform& parent = Create("parent").transform();
    parent.setPosition({2, 1, 0});
    parent.setEulerAngles({0, 30, 0});
    engine::Transform& t = Create("child", &parent.gameObject()).transform();
    t.setLocalPosition({0.5f, 0, -1});
    t.setLocalEulerAngles({10, 20, 0});
    t.setLocalScale({1, 2, 1});
    struct Case {
        const char* what;
        std::function<void()> write;
        bool change;
        engine::Transform* of = nullptr;  // whose version to watch, the child's by default
    };
    // Cases run in order on the same two transforms, so each write is judged against what the
    // earlier ones left behind.
    const Case cases[] = {
        {"same local position", [&] { t.setLocalPosition(t.localPosition()); }, false},
        {"same local scale", [&] { t.setLocalScale(t.localScale()); }, false},
        {"same world position of a root", [&] { parent.setPosition(parent.position()); }, false,
         &parent},
        {"a root's zero of the other sign",
         [&] {
             // -0.0f == 0.0f is true, so comparing values would take this for the held position;
             // the bits differ, and that must count.
             parent.setPosition({2, 1, -0.0f});
         },
         true, &parent},
        {"other world position of a root",
         [&] {
             parent.setPosition({2, 1, 0.5f});
         },
         true, &parent},
        {"other local position",
         [&] {
             t.setLocalPosition({0.5f, 0, -2});
         },
         true},
        {"zero of the other sign",
         [&] {
             // Repeats the position written just before except for the sign of y's zero, so that
             // one bit is the whole change.
             t.setLocalPosition({0.5f, -0.0f, -2});
         },
         true},
        {"other local scale",
         [&] {
             t.setLocalScale({1, 1, 1});
         },
         true},
        {"other rotation", [&] { t.setRotation(engine::Quaternion(1, 0, 0, 0)); }, true},
    };
    for (const Case& c : cases) {
        engine::Transform& watched = c.of != nullptr ? *c.of : t;
        (void)t.worldMatrixStamp();
        // Read right before the write, so a difference afterwards comes from this case and not
        // from an earlier one.
        const std::uint64_t before = watched.placementVersion();
        c.write();
        EXPECT_EQ(watched.placementVersion() != before, c.change) << c.what;
    }
}

TEST_F(HierarchyTest, SetParentKeepsWorldPlacementOrLocalOneAsAsked) {
    engine::Transform& parent = Create("parent").transform();
    parent.setPosition({5, 0, 0});
    parent.setEulerAngles({0, 180, 0});
    parent.setLocalScale({2, 1, 1});

    engine::Transform& kept = Create("kept").transform();
    kept.setPosition({1, 2, 3});
    kept.setEulerAngles({0, 45, 0});
    // Keeping the world placement means new local values: they must cancel the parent's offset,
    // half turn and doubled x.
    kept.SetParent(&parent, true);
    EXPECT_THAT(kept.position(), Near(Vector3(1, 2, 3)));
    EXPECT_THAT(kept.eulerAngles(), Near(Vector3(0, 45, 0)));
    EXPECT_THAT(kept.lossyScale(), Near(Vector3(1, 1, 1)));

    engine::Transform& local = Create("local").transform();
    local.setPosition({1, 2, 3});
    // The numbers stay and the world placement changes: (1, 2, 3) is stretched to (2, 2, 3),
    // turned by 180° about y to (-2, 2, -3), then moved by 5 along x to (3, 2, -3).
    local.SetParent(&parent, false);
    EXPECT_THAT(local.localPosition(), Near(Vector3(1, 2, 3)));
    EXPECT_THAT(local.position(), Near(Vector3(5 - 2, 2, -3)));

    // A null parent makes it a root again, and it still stays where it was in the world.
    kept.SetParent(nullptr, true);
    EXPECT_THAT(kept.position(), Near(Vector3(1, 2, 3)));
    EXPECT_EQ(kept.parent(), nullptr);
}

TEST_F(HierarchyTest, SetParentRefusesCycles) {
    engine::GameObject& a = Create("a");
    engine::GameObject& b = Create("b", &a);
    // A transform counts as its own descendant here, so this is refused with the same error as the
    // true cycle on the next line. Both calls leave the tree as it was.
    b.transform().SetParent(&b.transform());
    a.transform().SetParent(&b.transform());
    EXPECT_EQ(b.transform().parent(), &a.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "its own descendant"), 2);
}

TEST_F(HierarchyTest, ChildOrderFollowsCreationReparentingAndSiblingIndex) {
    engine::GameObject& root = Create("root");
    for (const char* name : {"a", "b", "c"})
        Create(name, &root);
    engine::Transform& t = root.transform();
    EXPECT_THAT(ChildNames(t), ElementsAre("a", "b", "c"));
    t.Find("a")->SetAsLastSibling();
    EXPECT_THAT(ChildNames(t), ElementsAre("b", "c", "a"));
    // The index is the place after the move: with "a" taken out the list is b, c, and putting it
    // at 1 gives b, a, c.
    t.Find("a")->SetSiblingIndex(1);
    EXPECT_THAT(ChildNames(t), ElementsAre("b", "a", "c"));
    t.Find("c")->SetAsFirstSibling();
    EXPECT_THAT(ChildNames(t), ElementsAre("c", "b", "a"));
    EXPECT_EQ(t.Find("b")->GetSiblingIndex(), 1);
    engine::GameObject& other = Create("other");
    // A new child goes to the end of its parent's list, so the order of these two calls decides
    // the order under "other".
    t.Find("c")->SetParent(&other.transform());
    t.Find("b")->SetParent(&other.transform());
    EXPECT_THAT(ChildNames(other.transform()), ElementsAre("c", "b"));
    EXPECT_THAT(ChildNames(t), ElementsAre("a"));
}

TEST_F(HierarchyTest, ReparentingUnderAnInactiveObjectDisablesAndBackEnables) {
    Recorder::journal().clear();
    engine::GameObject& off = Create("off");
    off.SetActive(false);
    engine::GameObject& mover = Create("mover");
    // The object is active, so the component wakes and is enabled at once. Moving below an
    // inactive parent disables it, and moving back enables it without a second Awake.
    mover.AddComponent<Recorder>();
    mover.transform().SetParent(&off.transform());
    EXPECT_FALSE(mover.activeInHierarchy());
    mover.transform().SetParent(nullptr);
    EXPECT_TRUE(mover.activeInHierarchy());
    EXPECT_THAT(Recorder::journal(),
                ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"));
}

TEST_F(HierarchyTest, LookupsSeeActiveObjectsOnly) {
    engine::GameObject& level = Create("Level");
    engine::GameObject& road = Create("road1", &level);
    engine::GameObject& finish = Create("finish", &road);
    finish.setTag("Finish");
    finish.AddComponent<Recorder>();
    engine::GameObject& hidden = Create("hiddenRoad", &level);
    hidden.setTag("Finish");
    hidden.AddComponent<Recorder>();
    hidden.SetActive(false);

    // A bare name matches at any depth, and a path without a leading slash may start at any
    // object, not just at a root.
    EXPECT_EQ(scene().Find("finish"), &finish);
    EXPECT_EQ(scene().Find("Level/road1/finish"), &finish);
    EXPECT_EQ(scene().Find("road1/finish"), &finish);
    EXPECT_EQ(scene().Find("/road1"), nullptr);  // a leading slash anchors at the roots
    EXPECT_EQ(scene().Find("/Level/road1"), &road);
    EXPECT_EQ(scene().Find("hiddenRoad"), nullptr);
    EXPECT_EQ(scene().FindWithTag("Finish"), &finish);
    EXPECT_THAT(scene().FindGameObjectsWithTag("Finish"), ElementsAre(&finish));
    // Searching by type skips the hidden object's component unless inactive ones are asked for.
    EXPECT_EQ(scene().FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(scene().FindObjectsOfType<Recorder>(true).size(), 2u);
    // The path starts below the transform it is called on, so "Level" is not part of it.
    EXPECT_EQ(level.transform().Find("road1/finish"), &finish.transform());

    // The finish object's own active flag is untouched; an inactive ancestor is enough to hide it
    // from every lookup below.
    road.SetActive(false);
    EXPECT_EQ(scene().Find("finish"), nullptr);
    EXPECT_EQ(scene().FindWithTag("Finish"), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(HierarchyTest, DisabledComponentsAreNotFoundByTypeUnlessInactiveAreAsked) {
    Recorder& r = Create("a").AddComponent<Recorder>();
    // The object itself stays active, so this shows that a component's own enabled flag also
    // counts.
    r.setEnabled(false);
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Recorder>(true), &r);
}

TEST_F(HierarchyTest, TemplateAssetsAreInvisibleToLookupsAndNeverRun) {
    const std::string text =
        R"({"name": "Ghost", "tag": "Finish", "components": [{"type": "Recorder"}]})";
    Recorder::journal().clear();
    // The last argument makes the built object a template asset rather than a part of the running
    // scene.
    std::vector<engine::GameObject*> built =
        engine::BuildFromJsonText(scene(), text, "ghost.json", nullptr, true);
    ASSERT_EQ(built.size(), 1u);
    engine::GameObject& ghost = *built.front();
    EXPECT_TRUE(ghost.isAsset());
    EXPECT_FALSE(ghost.activeInHierarchy());
    EXPECT_EQ(ghost.hideFlags(), engine::HideFlags::HideAndDontSave);
    EXPECT_EQ(scene().Find("Ghost"), nullptr);
    EXPECT_EQ(scene().FindWithTag("Finish"), nullptr);
    // Even asking for inactive components does not bring up a template's.
    EXPECT_TRUE(scene().FindObjectsOfType<Recorder>(true).empty());
    EXPECT_TRUE(scene().roots().empty());
    // The template still takes up a place in the scene's total, just not among the visible
    // objects: 0 + 1 = 1.
    EXPECT_EQ(scene().visibleObjectCount() + 1, scene().objectCount());
    Step(3);
    EXPECT_TRUE(Recorder::journal().empty());
    // The request is refused and logged. The frame stepped next gives a postponed destruction the
    // chance to happen, and the object must still be there after it.
    scene().Destroy(ghost);
    Step(1);
    EXPECT_TRUE(log().Contains("'Ghost' is a template asset"));
    EXPECT_EQ(scene().objectCount(), 1u);
}

TEST_F(HierarchyTest, RefComparesByTargetAndReadsEmptyOnceGone) {
    engine::GameObject& a = Create("a");
    engine::Ref<engine::GameObject> one(a);
    engine::Ref<engine::GameObject> two(&a);
    engine::Ref<engine::Object> asObject(one);
    EXPECT_TRUE(one == two);
    // Handles of different static types are equal when they point to the same object.
    EXPECT_TRUE(asObject == one);
    EXPECT_EQ(asObject.As<engine::GameObject>().get(), &a);
    // Asking for a type the target does not have gives an empty Ref, not a wrongly typed one.
    EXPECT_FALSE(asObject.As<engine::Transform>());
    // Takes effect within the call, so the Ref must read empty without a frame in between.
    scene().DestroyImmediate(a);
    EXPECT_FALSE(one);
    EXPECT_TRUE(one == nullptr);
    // The slot is reused by the next object, but the old handle stays empty.
    engine::GameObject& b = Create("b");
    EXPECT_FALSE(one);
    EXPECT_NE(one.get(), &b);
    EXPECT_FALSE(engine::Ref<engine::GameObject>());
}

TEST_F(HierarchyTest, SendMessageUpwardsReachesEveryComponentOfTheObjectAndItsAncestors) {
    engine::GameObject& root = Create("root");
    engine::GameObject& middle = Create("middle", &root);
    engine::GameObject& leaf = Create("leaf", &middle);
    engine::GameObject& sibling = Create("sibling", &root);
    std::vector<std::string> heard;
    for (engine::GameObject* o : {&root, &middle, &leaf, &sibling}) {
        for (int i = 0; i < 2; ++i) {
            // The handler runs long after this loop, so the object's pointer and the index are
            // captured by value. With two components on each object, one that was skipped would
            // show.
            o->AddComponent<Hook>().onMessage = [&heard, o, i](std::string_view m,
                                                               const engine::MessageValue& v) {
                heard.push_back(o->name() + std::to_string(i) + ":" + std::string(m) + "=" +
                                std::get<std::string>(v));
                // Returning true does not end the delivery: the second component and the ancestors
                // still hear the message.
                return true;
            };
        }
    }
    // The object's own components come first, in order of attachment, then each ancestor's up to
    // the root; the sibling is on another branch and hears nothing.
    leaf.SendMessageUpwards("Kick", std::string("left"));
    EXPECT_THAT(heard, ElementsAre("leaf0:Kick=left", "leaf1:Kick=left", "middle0:Kick=left",
                                   "middle1:Kick=left", "root0:Kick=left", "root1:Kick=left"));
    heard.clear();
    // Without "Upwards" neither the parent nor the child is reached.
    middle.SendMessage("Stand", std::string("up"));
    EXPECT_THAT(heard, ElementsAre("middle0:Stand=up", "middle1:Stand=up"));
}

TEST_F(HierarchyTest, LoadSceneReplacesAllButPersistentObjects) {
    const std::filesystem::path content = dataDir() / "content";
    std::filesystem::create_directories(content / "Scenes");
    std::filesystem::copy_file(RepoContentDir() + "/ProjectSettings.json",
                               content / "ProjectSettings.json");
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the application is restarted.
    std::ofstream(content / "Scenes" / "Next.json")
        << R"({"objects": [{"name": "Sun"}, {"name": "Track",
        "children": [{"name": "Start"}]}]})";
    engine::ApplicationOptions options;
    options.contentDir = content.string();
    Restart(options);

    engine::GameObject& keeper = Create("Launch");
    engine::GameObject& keeperChild = Create("Managers", &keeper);
    scene().DontDestroyOnLoad(keeperChild);  // a child: its root is kept, with a warning
    // Held by a Ref because the load destroys the object; a plain reference would dangle by the
    // time it is checked.
    engine::Ref<engine::GameObject> old(Create("OldLevel"));
    // Called between frames, the load is done before it returns, so the checks need no step.
    ASSERT_TRUE(scene().LoadScene("Scenes/Next"));
    EXPECT_FALSE(old);
    EXPECT_TRUE(keeper.persistent());
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "not a root object"), 1);
    std::vector<std::string> names;
    for (engine::GameObject* r : scene().roots())
        names.push_back(r->name());
    // The kept root stays in front, and the scene's own roots follow in the order of the file.
    EXPECT_THAT(names, ElementsAre("Launch", "Sun", "Track"));
    EXPECT_NE(scene().Find("Track/Start"), nullptr);
    // A scene that does not exist and a path that climbs out of the content directory both give
    // false.
    EXPECT_FALSE(scene().LoadScene("Scenes/Missing"));
    EXPECT_FALSE(scene().LoadScene("../Scenes/Next"));
}

TEST_F(HierarchyTest, LoadSceneAskedForDuringAFrameHappensAtItsEnd) {
    const std::filesystem::path content = dataDir() / "content";
    std::filesystem::create_directories(content / "Scenes");
    std::ofstream(content / "Scenes" / "B.json") << R"({"objects": [{"name": "B"}]})";
    engine::ApplicationOptions options;
    options.contentDir = content.string();
    Restart(options);
    bool stillThere = false;
    Hook& loader = Create("A").AddComponent<Hook>();
    loader.onUpdate = [&](Hook& h) {
        // True here means that the load was accepted, not that it is done: the caller's object has
        // to stay usable for the rest of its update, and is gone after the frame.
        EXPECT_TRUE(scene().LoadScene("Scenes/B"));
        stillThere = h.gameObject().name() == "A";  // the caller survives its own call
    };
    Step(1);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(scene().Find("A"), nullptr);
    EXPECT_NE(scene().Find("B"), nullptr);
}

TEST_F(HierarchyTest, EulerAnglesRoundTripInZxyOrder) {
    const Vector3 cases[] = {{0, 0, 0},  {10, 20, 30},  {-45, 170, 5},
                             {89, 0, 0}, {0, 270, 180}, {30, 0, 90}};
    for (const Vector3& e : cases) {
        const Quaternion q = engine::EulerDegrees(e);
        const Quaternion back = engine::EulerDegrees(engine::ToEulerDegrees(q));
        // Compares rotations, not angles, since different angles can describe one rotation. A
        // quaternion and its negative also turn alike, so a dot product of 1 or -1 is a match.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Yaw is applied last: pitching down then yawing 90° looks along +x, tilted down.
    const Vector3 forward = engine::EulerDegrees({45, 90, 0}) * Vector3(0, 0, 1);
    // Pitching +z by 45° gives (0, -0.707, 0.707); the yaw then carries z over to x, giving
    // (0.707, -0.707, 0).
    EXPECT_THAT(forward, Near(Vector3(std::sqrt(0.5f), -std::sqrt(0.5f), 0)));
}

// Zero angles skip their trigonometry: the result must keep every bit (signed zeros too) of
// the plain product of the three axis rotations.
TEST_F(HierarchyTest, EulerDegreesIsBitForBitTheProductOfItsAxisRotations) {
    // Both zeros may take the shortcut, while 1e-40 (below the smallest normal float) and 1e-7 are
    // close to zero without being it. Ten values on three axes make 1000 combinations.
    const float angles[] = {0.0f,  -0.0f,  1e-40f, -1e-40f, 1e-7f,
                            30.0f, -90.0f, 180.0f, 359.9f,  1e6f};
    for (float x : angles) {
        for (float y : angles) {
            for (float z : angles) {
                const Vector3 r = glm::radians(Vector3(x, y, z));
                // The rightmost factor acts first: roll about z, then pitch about x, then yaw
                // about y.
                const Quaternion expected = glm::angleAxis(r.y, Vector3(0, 1, 0)) *
                                            glm::angleAxis(r.x, Vector3(1, 0, 0)) *
                                            glm::angleAxis(r.z, Vector3(0, 0, 1));
                const Quaternion q = engine::EulerDegrees({x, y, z});
                for (int i = 0; i < 4; ++i) {
                    // Compared as integers because == holds 0.0 and -0.0 equal and would miss a
                    // flipped sign.
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(q[i]),
                              std::bit_cast<std::uint32_t>(expected[i]))
                        << x << "," << y << "," << z << " component " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace enginetest
