// The singleton bases: creation on first use, the factory's constructor check, duplicates, the
// quit flag, and the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CoreWorld.h"
#include "core/SceneSingleton.h"
#include "core/Singleton.h"
#include "platform/engine/GameObject.h"

namespace racer::test {
namespace {

// Puts two kinds of singleton through their life cycle with small probe types. The plain ones are
// handed out as shared pointers and outlive the test that made them, so the tests that create a
// Counter dispose it before they end. The scene ones are components reached by raw pointer. Apart
// from the check outside play, their tests build a CoreWorld first, call Instance, and step the
// world so that updates and destruction take place. The probes count their callbacks, and the
// tests read those counts to tell fresh set-up from reuse.
class Counter final : public Singleton<Counter> {
public:
    int inits = 0;
    void OnSingletonInit() override { ++inits; }

private:
    // Lets the creator reach the private constructor. Without this line Counter would be refused
    // at run time just as NoFriend is.
    friend class racer::SingletonCreator;
    Counter() = default;
};

class PublicMade final : public Singleton<PublicMade> {
public:
    PublicMade() = default;
};

// The constructor is private but no friend is declared, so the type compiles and fails only when
// Instance is called, with the same message as PublicMade.
class NoFriend final : public Singleton<NoFriend> {
    NoFriend() = default;
};

class Manager final : public SceneSingleton<Manager> {
public:
    // Instance gives this name to the object it creates, which is how the tests find it in the
    // scene.
    static constexpr std::string_view kTypeName = "Manager";
    int inits = 0;
    int updates = 0;
    // Rises on every adoption, not just on creation: a survivor found again by the scene search is
    // initialised a second time.
    void OnSingletonInit() override { ++inits; }
    void Update() override { ++updates; }
};

/// Reads its own Instance while it is being created (the lock is re-entrant).
class SelfReader final : public SceneSingleton<SelfReader> {
public:
    static constexpr std::string_view kTypeName = "SelfReader";
    SelfReader* seenInAwake = nullptr;
    void Awake() override {
        // This override hides the base version, which runs only because it is called here.
        SceneSingleton::Awake();
        // The outer Instance call is still in progress here, so the nested one must return this
        // object, neither blocking nor making a second.
        seenInAwake = Instance();
    }
};

TEST(Singleton, MadeOnceThroughItsPrivateConstructorUntilDisposed) {
    std::shared_ptr<Counter> first = Counter::Instance();
    EXPECT_EQ(first, Counter::Instance());
    EXPECT_EQ(first->inits, 1);
    first->Dispose();
    std::shared_ptr<Counter> second = Counter::Instance();
    // first still holds the disposed object, so its address cannot be reused and the comparison is
    // meaningful.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->inits, 1);
    second->Dispose();
}

TEST(Singleton, TypeWithoutReachableNonPublicConstructorIsRefusedByName) {
    // The expected text holds the full type name, namespaces included, so moving or renaming a
    // probe changes it.
    const struct {
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {[] { PublicMade::Instance(); },
         "Non-Public Constructor() not found! in racer::test::(anonymous namespace)::PublicMade"},
        {[] { NoFriend::Instance(); },
         "Non-Public Constructor() not found! in racer::test::(anonymous namespace)::NoFriend"},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            // Without this, a call that returned normally would pass unnoticed.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The lock was released: a second attempt throws again instead of hanging.
    EXPECT_THROW(PublicMade::Instance(), std::runtime_error);
}

TEST(Singleton, ThreadsAskingAtOnceShareOneInstance) {
    // Sized before the threads start, so each one writes its own element and nothing reallocates
    // under them.
    std::vector<std::shared_ptr<Counter>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Counter::Instance(); });
    // Joining makes the threads' writes visible, so the reads below need no lock.
    for (auto& t : threads)
        t.join();
    for (const auto& s : seen)
        EXPECT_EQ(s, seen.front());
    EXPECT_EQ(seen.front()->inits, 1);
    seen.front()->Dispose();
}

TEST(SceneSingleton, FirstReadMakesANamedObjectWithOneComponentThatKeepsRunning) {
    CoreWorld world;
    Manager* manager = Manager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Manager::Instance(), manager);
    EXPECT_EQ(manager->inits, 1);
    engine::GameObject& object = manager->gameObject();
    EXPECT_EQ(object.name(), "Manager");
    EXPECT_EQ(object.GetComponents<Manager>().size(), 1u);
    EXPECT_EQ(object.hideFlags(), engine::HideFlags::DontSave);
    // Not saved, but still a live scene object: found by name and updated every frame.
    EXPECT_EQ(world.scene().Find("Manager"), &object);
    world.Step(3);
    EXPECT_EQ(manager->updates, 3);
}

TEST(SceneSingleton, DuplicateDestroysItselfAndTheSurvivorIsFoundAgain) {
    CoreWorld world;
    engine::GameObject& firstObject = world.scene().CreateGameObject("first");
    Manager& first = firstObject.AddComponent<Manager>();
    engine::GameObject& secondObject = world.scene().CreateGameObject("second");
    secondObject.AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), &first);
    // A Ref turns false once its object is destroyed, whereas the plain reference would dangle. It
    // is tested after a step, which lets the destruction happen.
    engine::Ref<engine::GameObject> second(secondObject);
    world.Step();
    EXPECT_FALSE(second);
    // Destroying the duplicate emptied the instance; the scene search finds the survivor.
    const int initsBefore = first.inits;
    EXPECT_EQ(Manager::Instance(), &first);
    EXPECT_EQ(first.inits, initsBefore + 1);
    EXPECT_EQ(world.scene().Find("Manager"), nullptr);  // nothing new was made
}

TEST(SceneSingleton, ComponentOnInactiveObjectIsNotFound) {
    CoreWorld world;
    engine::GameObject& hidden = world.scene().CreateGameObject("hidden");
    // Switched off before the component is added: a Manager on an active object would be returned
    // by Instance, and nothing new would be made.
    hidden.SetActive(false);
    Manager& parked = hidden.AddComponent<Manager>();
    Manager* made = Manager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &parked);
    EXPECT_EQ(made->gameObject().name(), "Manager");
}

TEST(SceneSingleton, DisposeTakesTheWholeObjectAndANewReadMakesAnother) {
    CoreWorld world;
    Manager* manager = Manager::Instance();
    engine::Ref<engine::GameObject> object(manager->gameObject());
    manager->Dispose();
    world.Step();
    EXPECT_FALSE(object);
    Manager* again = Manager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(engine::Ref<engine::GameObject>(again->gameObject()), object);
}

TEST(SceneSingleton, AfterQuitInstanceStaysEmptyForTheRestOfTheRun) {
    {
        // The inner block ends this world before the next one is built, so the two runs do not
        // overlap.
        CoreWorld world;
        Manager* manager = Manager::Instance();
        engine::Ref<engine::GameObject> object(manager->gameObject());
        EXPECT_FALSE(Manager::IsApplicationQuit());
        world.app().Quit();
        EXPECT_TRUE(Manager::IsApplicationQuit());
        EXPECT_EQ(Manager::Instance(), nullptr);
        // Counted after the quit. The step removes the manager's object, so the number may fall,
        // but a rise would mean that an Instance read had created something.
        const std::size_t objects = world.scene().objectCount();
        world.Step();
        EXPECT_FALSE(object);
        EXPECT_EQ(Manager::Instance(), nullptr);
        EXPECT_LE(world.scene().objectCount(), objects);
    }
    // A new run starts with the flag clear.
    CoreWorld next;
    EXPECT_FALSE(Manager::IsApplicationQuit());
    EXPECT_NE(Manager::Instance(), nullptr);
}

TEST(SceneSingleton, OutsidePlayThereIsNoInstance) {
    // Confirms the premise: were an application still current, this would not be a test of reading
    // outside play.
    EXPECT_FALSE(engine::Application::HasCurrent());
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST(SceneSingleton, CreationWorkMayReadItsOwnInstance) {
    CoreWorld world;
    SelfReader* reader = SelfReader::Instance();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->seenInAwake, reader);
    EXPECT_EQ(world.scene().FindObjectsOfType<SelfReader>().size(), 1u);
}

}  // namespace
}  // namespace racer::test
