// Lifecycle order and activation rules of components.
#include <gmock/gmock.h>

#include "Hook.h"
#include "Recorder.h"
#include "TestWorld.h"
#include "platform/assets/ComponentRegistry.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for the tests below. Each builds a small scene, advances it with Step and compares the
// shared journal with the exact list of calls expected, so a missing, extra or misplaced call
// fails the test.
class LifecycleTest : public TestWorld {
protected:
    LifecycleTest() {
        // Registration makes the type available by name, which AddComponent("Recorder") in a later
        // test relies on.
        engine::ComponentRegistry::Instance().Register<Recorder>();
        // The journal is static and outlives each test, so lines left by an earlier one must go
        // first.
        Recorder::journal().clear();
    }
    Journal& journal() { return Recorder::journal(); }
    // Labels are set after Awake has run with the default label "r".
    Recorder& Add(engine::GameObject& object, std::string label) {
        // On an active object Awake and OnEnable have already run when this returns, so they are
        // journaled as "r.Awake" and "r.OnEnable" whatever label follows.
        Recorder& r = object.AddComponent<Recorder>();
        r.label = std::move(label);
        return r;
    }
};

TEST_F(LifecycleTest, FirstFramesRunStartBeforeUpdateThenLateUpdate) {
    Add(Create("a"), "a");
    Add(Create("b"), "b");
    // Drops the Awake and OnEnable lines that Add caused, which carry the default label.
    journal().clear();
    Step(2);
    // Each phase covers both objects before the next phase begins. Frame 1 gives six lines, frame
    // 2 only four because Start is not repeated.
    EXPECT_THAT(journal(), ElementsAre("a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                       "b.LateUpdate", "a.Update", "b.Update", "a.LateUpdate",
                                       "b.LateUpdate"));
}

TEST_F(LifecycleTest, AddComponentOnActiveObjectRunsAwakeAndOnEnableAtOnce) {
    Create("a").AddComponent<Recorder>();
    EXPECT_THAT(journal(), ElementsAre("r.Awake", "r.OnEnable"));
}

TEST_F(LifecycleTest, AwakeOnInactiveObjectWaitsUntilItFirstBecomesActive) {
    engine::GameObject& parent = Create("parent");
    parent.SetActive(false);
    engine::GameObject& child = Create("child", &parent);
    child.AddComponent<Recorder>();
    Step(1);
    EXPECT_THAT(journal(), IsEmpty());
    // The child's own flag stays on while the inactive parent makes it inactive in the hierarchy;
    // it is the hierarchy state that holds Awake back.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(true);
    EXPECT_THAT(journal(), ElementsAre("r.Awake", "r.OnEnable"));
    Step(1);
    EXPECT_THAT(journal(),
                ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, ActivatingAParentWakesItsSubtreeParentFirstButNotAnInactiveChild) {
    engine::GameObject& parent = Create("parent");
    parent.SetActive(false);
    engine::GameObject& child = Create("child", &parent);
    engine::GameObject& off = Create("off", &parent);
    off.SetActive(false);
    engine::GameObject& grandchild = Create("grandchild", &child);
    Add(parent, "p");
    Add(child, "c");
    Add(off, "o");
    Add(grandchild, "g");
    for (Recorder* r : scene().FindObjectsOfType<Recorder>(true))
        r->label = r->gameObject().name().substr(0, 1);
    parent.SetActive(true);
    // Each object gets Awake and OnEnable before the next one is visited, and "g" follows its
    // parent "c". No "o" line appears because that object's own flag is off.
    EXPECT_THAT(journal(), ElementsAre("p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "g.Awake",
                                       "g.OnEnable"));
}

TEST_F(LifecycleTest, AnAwakeOfAnActivatedSubtreeAlreadySeesItsChildrenActive) {
    engine::GameObject& parent = Create("parent");
    parent.SetActive(false);
    engine::GameObject& child = Create("child", &parent);
    Add(child, "c");
    bool childActive = false;
    Recorder* found = nullptr;
    // The parent is still inactive, so the callback can be set before Awake fires. On an active
    // object Awake would already have run.
    Hook& hook = parent.AddComponent<Hook>();
    // Runs inside SetActive below. The whole subtree must be marked active before the first Awake,
    // or both lookups here would miss the child.
    hook.onAwake = [&](Hook& h) {
        childActive = child.activeInHierarchy();
        found = h.gameObject().GetComponentInChildren<Recorder>();
    };
    parent.SetActive(true);
    EXPECT_TRUE(childActive);
    EXPECT_EQ(found, child.GetComponent<Recorder>());
}

TEST_F(LifecycleTest, DeactivatingDisablesAndReactivatingEnablesWithoutSecondAwakeOrStart) {
    engine::GameObject& object = Create("a");
    object.AddComponent<Recorder>();
    Step(1);
    journal().clear();
    object.SetActive(false);
    // A frame spent inactive adds no lines, so the Update and LateUpdate expected below come from
    // the last Step alone.
    Step(1);
    object.SetActive(true);
    Step(1);
    EXPECT_THAT(journal(), ElementsAre("r.OnDisable", "r.OnEnable", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentIsAwakeButGetsNoEnableStartOrUpdate) {
    engine::GameObject& parent = Create("parent");
    // Adding to an inactive object leaves time to disable the component before it wakes; on an
    // active one OnEnable would run at once.
    parent.SetActive(false);
    Recorder& r = parent.AddComponent<Recorder>();
    r.setEnabled(false);
    parent.SetActive(true);
    Step(2);
    // Awake depends on the object being active, not on the component's enabled flag. OnEnable,
    // Start and the updates need both.
    EXPECT_THAT(journal(), ElementsAre("r.Awake"));
    EXPECT_FALSE(r.isActiveAndEnabled());
    r.setEnabled(true);
    Step(1);
    EXPECT_THAT(journal(),
                ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
    engine::GameObject& object = Create("a");
    Hook& hook = object.AddComponent<Hook>();
    hook.onUpdate = [](Hook& h) {
        // Without this check the second frame would add another Recorder and its calls would join
        // the journal.
        if (h.gameObject().GetComponent<Recorder>() == nullptr)
            h.gameObject().AddComponent<Recorder>();
    };
    Step(1);
    // Awake and OnEnable run inside AddComponent, but the frame in progress gives the newcomer no
    // Start, Update or LateUpdate.
    EXPECT_THAT(journal(), ElementsAre("r.Awake", "r.OnEnable"));
    Step(1);
    EXPECT_THAT(journal(),
                ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyWaitsForEndOfFrameAndDestroyImmediateDoesNot) {
    engine::GameObject& a = Create("a");
    Add(a, "a");
    engine::GameObject& b = Create("b");
    Add(b, "b");
    Step(1);
    journal().clear();
    // A Ref tests false once its target is gone, so the tests can ask about a destroyed object
    // without touching a dangling reference.
    engine::Ref<engine::GameObject> refA(a);
    engine::Ref<engine::GameObject> refB(b);
    scene().Destroy(a);
    scene().Destroy(a);  // twice is harmless
    EXPECT_TRUE(refA);
    // Unlike Destroy, this finishes before it returns: the Ref is empty and both closing calls are
    // journaled without a Step.
    scene().DestroyImmediate(b);
    EXPECT_FALSE(refB);
    EXPECT_THAT(journal(), ElementsAre("b.OnDisable", "b.OnDestroy"));
    journal().clear();
    Step(1);
    EXPECT_FALSE(refA);
    // The object still gets a full last frame after Destroy, and the doubled request yields one
    // OnDisable and one OnDestroy.
    EXPECT_THAT(journal(), ElementsAre("a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyingAnObjectDestroysItsChildrenAndEmptiesEveryRef) {
    engine::GameObject& root = Create("root");
    engine::GameObject& child = Create("child", &root);
    engine::GameObject& grandchild = Create("grandchild", &child);
    engine::GameObject& bystander = Create("bystander");
    engine::Ref<engine::GameObject> refs[] = {root, child, grandchild};
    engine::Ref<Recorder> component(grandchild.AddComponent<Recorder>());
    engine::Ref<engine::Transform> transform(child.transform());
    // Only the difference is checked, so other objects in the scene do not matter: root, child and
    // grandchild make three.
    const std::size_t before = scene().objectCount();
    scene().Destroy(root);
    Step(1);
    for (const auto& ref : refs)
        EXPECT_FALSE(ref);
    EXPECT_FALSE(component);
    EXPECT_FALSE(transform);
    EXPECT_EQ(scene().objectCount(), before - 3);
    EXPECT_EQ(scene().Find("bystander"), &bystander);
    // Destroy was requested before the first frame, yet the Recorder still gets Start and both
    // updates before it goes.
    EXPECT_THAT(journal(), ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update",
                                       "r.LateUpdate", "r.OnDisable", "r.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    engine::GameObject& object = Create("a");
    Recorder& r = object.AddComponent<Recorder>();
    engine::Ref<Recorder> ref(r);
    scene().Destroy(r);
    // Destroying a component is deferred just as for an object, so it lives until the Step below
    // ends its frame.
    EXPECT_TRUE(ref);
    Step(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(object.components().size(), 1u);  // the Transform
}

TEST_F(LifecycleTest, OnDestroyRunsOnlyForComponentsThatWoke) {
    engine::GameObject& object = Create("a");
    object.SetActive(false);
    object.AddComponent<Recorder>();
    // The Recorder never woke because its object was inactive from the start, so neither OnDisable
    // nor OnDestroy is due.
    scene().DestroyImmediate(object);
    EXPECT_THAT(journal(), IsEmpty());
}

TEST_F(LifecycleTest, ObjectDestroyedImmediatelyInsideUpdateStopsTheOthersNot) {
    engine::GameObject& victim = Create("victim");
    Add(victim, "v");
    engine::Ref<engine::GameObject> victimRef(victim);
    // Created between "victim" and "after", so the kill falls in the middle of the update pass,
    // with one object already updated and one still to come.
    Hook& killer = Create("killer").AddComponent<Hook>();
    killer.onUpdate = [&](Hook&) {
        // The Ref is empty from the second frame on, which keeps the callback from destroying the
        // victim twice.
        if (engine::GameObject* v = victimRef.get())
            scene().DestroyImmediate(*v);
    };
    Add(Create("after"), "a");
    journal().clear();
    Step(1);  // updates: v, killer (kills v), a
    Step(1);
    // The victim was updated before the kill but gets no LateUpdate. "a" must still be updated in
    // that same frame, neither skipped nor run twice when the pass loses an entry.
    EXPECT_THAT(journal(),
                ElementsAre("v.Start", "a.Start", "v.Update", "v.OnDisable", "v.OnDestroy",
                            "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, TheTransformCannotBeRemovedOrAddedTwice) {
    engine::GameObject& object = Create("a");
    scene().DestroyImmediate(object.transform());
    scene().Destroy(object.transform());
    // One error for each refused call, the immediate and the deferred one.
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "Transform"), 2);
    // Asking for a second Transform by name hands back the existing one instead of null or a new
    // component.
    EXPECT_EQ(object.AddComponent("Transform"), &object.transform());
    EXPECT_EQ(object.components().size(), 1u);
}

TEST_F(LifecycleTest, AddComponentByUnknownNameIsALoggedNull) {
    engine::GameObject& object = Create("car");
    EXPECT_EQ(object.AddComponent("NoSuchThing"), nullptr);
    EXPECT_TRUE(log().Contains("unknown component type 'NoSuchThing' on 'car'"));
    EXPECT_NE(object.AddComponent("Recorder"), nullptr);
}

TEST_F(LifecycleTest, QuitRunsEveryOnApplicationQuitOnce) {
    Add(Create("a"), "a");
    Add(Create("b"), "b");
    journal().clear();
    app().Quit();
    // The second request must add nothing to the journal. No Step follows, so the calls are made
    // within Quit itself.
    app().Quit();
    EXPECT_TRUE(app().quitRequested());
    EXPECT_THAT(journal(), ElementsAre("a.OnApplicationQuit", "b.OnApplicationQuit"));
}

TEST_F(LifecycleTest, ShuttingTheApplicationDownDisablesAndDestroysEverything) {
    Add(Create("a"), "a");
    journal().clear();
    // Ends the running application, which takes "a" with it. The journal can still be read
    // afterwards because it is static and not part of the world.
    Restart();
    EXPECT_THAT(journal(), ElementsAre("a.OnDisable", "a.OnDestroy"));
}

}  // namespace
}  // namespace enginetest
