// Lifecycle order and activation rules of components.
#include <gmock/gmock.h>

#include "Recorder.h"
#include "TestWorld.h"
#include "platform/assets/ComponentRegistry.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public TestWorld {
protected:
    LifecycleTest() {
        engine::ComponentRegistry::Instance().Register<Recorder>();
        Recorder::journal().clear();
    }
    Journal& journal() { return Recorder::journal(); }
    Recorder& Add(engine::GameObject& object, std::string label) {
        Recorder& r = object.AddComponent<Recorder>();
        r.label = std::move(label);  // Awake has run with the default label
        return r;
    }
};

TEST_F(LifecycleTest, FirstFramesRunStartBeforeUpdateThenLateUpdate) {
    engine::GameObject& object = Create("a");
    Add(object, "a");
    journal().clear();
    Step(2);
    EXPECT_THAT(journal(),
                ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, AddComponentOnActiveObjectRunsAwakeAndOnEnableAtOnce) {
    engine::GameObject& object = Create("a");
    object.AddComponent<Recorder>();
    EXPECT_THAT(journal(), ElementsAre("r.Awake", "r.OnEnable"));
}

TEST_F(LifecycleTest, AwakeOnInactiveObjectWaitsUntilItFirstBecomesActive) {
    engine::GameObject& parent = Create("parent");
    parent.SetActive(false);
    engine::GameObject& child = Create("child", &parent);
    child.AddComponent<Recorder>();
    Step(1);
    EXPECT_THAT(journal(), IsEmpty());
    parent.SetActive(true);
    EXPECT_THAT(journal(), ElementsAre("r.Awake", "r.OnEnable"));
    Step(1);
    EXPECT_THAT(journal(),
                ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingDisablesAndReactivatingEnablesWithoutSecondAwakeOrStart) {
    engine::GameObject& object = Create("a");
    object.AddComponent<Recorder>();
    Step(1);
    journal().clear();
    object.SetActive(false);
    Step(1);
    object.SetActive(true);
    Step(1);
    EXPECT_THAT(journal(), ElementsAre("r.OnDisable", "r.OnEnable", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyWaitsForEndOfFrameAndDestroyImmediateDoesNot) {
    engine::GameObject& a = Create("a");
    Add(a, "a");
    engine::GameObject& b = Create("b");
    Add(b, "b");
    Step(1);
    journal().clear();
    engine::Ref<engine::GameObject> refA(a);
    engine::Ref<engine::GameObject> refB(b);
    scene().Destroy(a);
    EXPECT_TRUE(refA);
    scene().DestroyImmediate(b);
    EXPECT_FALSE(refB);
    EXPECT_THAT(journal(), ElementsAre("b.OnDisable", "b.OnDestroy"));
    journal().clear();
    Step(1);
    EXPECT_FALSE(refA);
    EXPECT_THAT(journal(), ElementsAre("a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(LifecycleTest, QuitRunsEveryOnApplicationQuitOnce) {
    Add(Create("a"), "a");
    Add(Create("b"), "b");
    journal().clear();
    app().Quit();
    app().Quit();
    EXPECT_TRUE(app().quitRequested());
    EXPECT_THAT(journal(), ElementsAre("a.OnApplicationQuit", "b.OnApplicationQuit"));
}

}  // namespace
}  // namespace enginetest
