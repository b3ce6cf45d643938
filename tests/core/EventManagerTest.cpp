// The event bus: the missing-entry log line, order, duplicates, Off by a fresh listener, and
// changes to the subscriptions in the middle of a walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreWorld.h"
#include "core/EventManager.h"
#include "platform/engine/GameObject.h"

namespace racer::test {
namespace {

// MissingLines counts the log line of this type alone, so emitting another type does not change
// that count.
constexpr auto kType = CTEventType::GAME_OVER;

class EventBusTest : public ::testing::Test {
protected:
    // No test here adds a bus itself: Instance() is expected to supply one for the world just
    // built. The reference is bound once, so a test that destroys the bus has to fetch the new one
    // instead of using this member.
    EventBusTest() : bus(*EventManager::Instance()) {}

    /// A listener on receiver `r` that appends `name` to the call log.
    CallBack Listener(const engine::Object& r, const std::string& name) {
        // The name serves twice: as the handler name that Off matches on, and as the text appended
        // to the log. It is captured by copy because the callback outlives the argument, while
        // `this` stays valid since the fixture outlives the emits.
        return CallBack(r, name, [this, name](const EventArgs&) { calls.push_back(name); });
    }
    engine::GameObject& Receiver(const std::string& name) {
        return world.scene().CreateGameObject(name);
    }
    // The count runs over the whole test and is not reset between emits, so a second missing entry
    // is expected as 2, not 1.
    int MissingLines() {
        return world.logs().Count(engine::LogLevel::Info, "Did not add GAME_OVER in EventManager!");
    }

    // Declared before `bus` on purpose: members are initialised in declaration order, and the bus
    // can only be looked up once the application exists.
    CoreWorld world;
    EventManager& bus;
    std::vector<std::string> calls;
};

TEST_F(EventBusTest, TypeNobodySubscribedLogsItsNameAndCallsNothing) {
    bus.Emit(kType, {1});
    EXPECT_EQ(MissingLines(), 1);
    bus.Emit(CTEventType::PLAYER_LVL_PROGRESS);
    EXPECT_TRUE(world.logs().Contains("Did not add PLAYER_LVL_PROGRESS in EventManager!"));
}

TEST_F(EventBusTest, ListenersRunInSubscriptionOrderWithTheSameArguments) {
    auto& a = Receiver("a");
    auto& b = Receiver("b");
    std::vector<std::string> seen;
    bus.On(kType, CallBack(a, "first", [&](const EventArgs& args) {
               seen.push_back("a:" + ArgText(args.at(0)));
           }));
    bus.On(kType, CallBack(b, "first", [&](const EventArgs& args) {
               seen.push_back("b:" + ArgText(args.at(0)));
           }));
    // A second handler of `a`, subscribed after `b`. The expected order a, b, a2 shows that the
    // bus keeps subscription order and does not group handlers by receiver.
    bus.On(kType, CallBack(a, "second", [&](const EventArgs& args) {
               seen.push_back("a2:" + ArgText(args.at(1)));
           }));
    bus.Emit(kType, {1, std::string("setup_ui")});
    EXPECT_EQ(seen, (std::vector<std::string>{"a:1", "b:1", "a2:setup_ui"}));
    EXPECT_EQ(MissingLines(), 0);
}

TEST_F(EventBusTest, OffWithAFreshListenerMatchesByReceiverAndHandler) {
    auto& a = Receiver("a");
    auto& b = Receiver("b");
    bus.On(kType, Listener(a, "OnGameOver"));
    bus.On(kType, Listener(b, "OnGameOver"));
    // The listener handed to Off carries an empty function, so a match can rest only on the
    // receiver and the handler name. This lets callers unsubscribe without keeping the callback
    // they passed to On.
    bus.Off(kType, CallBack(a, "OnGameOver", {}));
    bus.Off(kType, CallBack(b, "OnOther", {}));  // another handler of b: not a match
    bus.Emit(kType);
    EXPECT_EQ(calls, (std::vector<std::string>{"OnGameOver"}));  // b's only
    bus.Off(kType, CallBack(b, "OnGameOver", {}));
    calls.clear();
    bus.Emit(kType);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(MissingLines(), 0);  // the entry stays, empty
    // Removing the last listener leaves the type's key with an empty list, and that is why the
    // emit above logs nothing. Off(type) and ClearAll drop the key itself.
    ASSERT_TRUE(bus.handlers().contains(kType));
    EXPECT_TRUE(bus.handlers().at(kType).empty());
}

TEST_F(EventBusTest, DuplicateListenerRunsOncePerAppearance) {
    auto& a = Receiver("a");
    bus.On(kType, Listener(a, "h"));
    bus.On(kType, Listener(a, "h"));
    bus.Emit(kType);
    EXPECT_EQ(calls.size(), 2u);
    // This fresh listener equals both stored ones, yet one Off takes away one appearance: two
    // calls become one.
    bus.Off(kType, Listener(a, "h"));
    calls.clear();
    bus.Emit(kType);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EventBusTest, RemovingTheTypeOrClearingAllBringsTheLogLineBack) {
    auto& a = Receiver("a");
    bus.On(kType, Listener(a, "h"));
    bus.Off(kType);
    bus.Emit(kType);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(MissingLines(), 1);
    bus.On(kType, Listener(a, "h"));
    bus.ClearAll();
    bus.Emit(kType);
    // The second line of the test: one came after Off(type), this one after ClearAll.
    EXPECT_EQ(MissingLines(), 2);
    // Unknown types and listeners are ignored.
    bus.Off(CTEventType::SETUP, Listener(a, "h"));
    bus.Off(CTEventType::SETUP);
}

TEST_F(EventBusTest, EveryTypeNumberKeepsItsOwnEntryThroughRemovalsAndClears) {
    // The named types and numbers past them (which have no name) each reach only their own
    // listeners, lose them with Off(type) or ClearAll, and take new ones afterwards.
    auto& a = Receiver("a");
    // Fourteen types in all: 0 to 12, and 99 to leave a gap after them, so the bus cannot rely on
    // the numbers being dense or named.
    std::vector<CTEventType> types;
    for (int n = 0; n <= 12; ++n)
        types.push_back(static_cast<CTEventType>(n));
    types.push_back(static_cast<CTEventType>(99));
    for (CTEventType type : types)
        bus.On(type, Listener(a, std::string(ToString(type))));
    for (CTEventType type : types) {
        calls.clear();
        bus.Emit(type);
        EXPECT_EQ(calls, (std::vector<std::string>{std::string(ToString(type))}));
        bus.Off(type);
        calls.clear();
        bus.Emit(type);
        EXPECT_TRUE(calls.empty()) << ToString(type);
        EXPECT_TRUE(world.logs().Contains("Did not add " + std::string(ToString(type)) +
                                          " in EventManager!"));
        // Subscribing again while the later types still hold their first listener mixes old and
        // new entries. The next loop then shows that no removal disturbed another type's entry.
        bus.On(type, Listener(a, "again"));
    }
    for (CTEventType type : types) {
        calls.clear();
        bus.Emit(type);
        EXPECT_EQ(calls, (std::vector<std::string>{"again"})) << ToString(type);
    }
    bus.ClearAll();
    calls.clear();
    for (CTEventType type : types)
        bus.Emit(type);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, EntryRemadeDuringTheWalkIsFollowedFromTheNextPlace) {
    auto& a = Receiver("a");
    // The walk goes by position. A runs at place 0 and replaces the list with X, Y; the walk goes
    // on at place 1 and finds Y. X sits at the place already passed, and B went with the old
    // entry. The handler still uses its captures after dropping its own entry, so the bus has to
    // keep a running callback alive until it returns.
    bus.On(kType, CallBack(a, "A", [&](const EventArgs&) {
               calls.push_back("A");
               bus.Off(kType);  // the walked entry goes; a new one takes its type
               bus.On(kType, Listener(a, "X"));
               bus.On(kType, Listener(a, "Y"));
           }));
    bus.On(kType, Listener(a, "B"));
    bus.Emit(kType);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "Y"}));
}

TEST_F(EventBusTest, ListenerRemovedDuringTheWalkShiftsTheNextPastIt) {
    auto& a = Receiver("a");
    bus.On(kType, CallBack(a, "A", [&](const EventArgs&) {
               calls.push_back("A");
               // Removing A from place 0 moves B there and C to place 1, which is the next place
               // visited, so B is skipped once. The second emit starts from B, C and runs both.
               bus.Off(kType, CallBack(a, "A", {}));
           }));
    bus.On(kType, Listener(a, "B"));
    bus.On(kType, Listener(a, "C"));
    bus.Emit(kType);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
    calls.clear();
    bus.Emit(kType);
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "C"}));
}

TEST_F(EventBusTest, ListenerAddedDuringTheWalkRunsInTheSameEmit) {
    auto& a = Receiver("a");
    bus.On(kType, CallBack(a, "adder", [&](const EventArgs&) {
               calls.push_back("adder");
               // Adds listeners only when the log holds nothing but this call, so the list grows
               // by exactly 16. One adder and 16 late ones make the 17 calls expected below, which
               // means the walk reads the list's length anew as it goes.
               if (calls.size() == 1) {
                   // Enough listeners to force the list to grow while it is being walked.
                   for (int i = 0; i < 16; ++i)
                       bus.On(kType, Listener(a, "late" + std::to_string(i)));
               }
           }));
    bus.Emit(kType);
    ASSERT_EQ(calls.size(), 17u);
    EXPECT_EQ(calls.back(), "late15");
}

TEST_F(EventBusTest, HandlerThatDropsTheWholeEntryEndsTheWalk) {
    auto& a = Receiver("a");
    bus.On(kType, CallBack(a, "A", [&](const EventArgs&) {
               calls.push_back("A");
               // The entry being walked disappears, so there is no place 1 to go on to and B does
               // not run.
               bus.ClearAll();
           }));
    bus.On(kType, Listener(a, "B"));
    bus.Emit(kType);
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
}

TEST_F(EventBusTest, ListenerOfADestroyedReceiverIsNotCalledIntoAndDoesNotMatchItsSuccessor) {
    auto& a = Receiver("a");
    bus.On(kType, Listener(a, "h"));
    world.scene().DestroyImmediate(a);
    bus.Emit(kType);
    EXPECT_TRUE(calls.empty());
    auto& b = Receiver("b");
    bus.On(kType, Listener(b, "h"));
    // The list holds the dead listener and b's, both under the handler name "h". Off has to pass
    // over the dead one and take b's, which leaves the size at 1.
    bus.Off(kType, Listener(b, "h"));
    EXPECT_EQ(bus.handlers().at(kType).size(), 1u);  // the dead one stays until Off(type)
}

TEST_F(EventBusTest, DestroyedBusIsReplacedByAnEmptyOne) {
    auto& a = Receiver("a");
    bus.On(kType, Listener(a, "h"));
    // Destroys the object that carries the bus, so `bus` must not be used from here on. The
    // receiver `a` is still alive: its listener is gone because the old bus held it.
    world.scene().DestroyImmediate(bus.gameObject());
    EventManager* fresh = EventManager::Instance();
    ASSERT_NE(fresh, nullptr);
    fresh->Emit(kType);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(MissingLines(), 1);
}

TEST(EventArgs, ObjectArgumentsReadBackByTheirType) {
    CoreWorld world;
    engine::GameObject& racer = world.scene().CreateGameObject("racer");
    // ArgAs gives an empty result, not a conversion, when the stored type differs: an empty Ref
    // for an object of another type, 0 for a float asked for as an int.
    const EventArgs args{ObjectArg(racer.transform()), ObjectArg(racer), 2.5f, true,
                         std::string("x")};
    EXPECT_EQ(ArgAs<engine::Ref<engine::Transform>>(args[0]).get(), &racer.transform());
    EXPECT_FALSE(
        ArgAs<engine::Ref<engine::Transform>>(args[1]));  // a scene object is not a transform
    EXPECT_EQ(ArgAs<engine::Ref<engine::GameObject>>(args[1]).get(), &racer);
    EXPECT_EQ(ArgAs<int>(args[2]), 0);  // a float is not an int
    // An object argument reads as its object's name, so a transform gives "racer" too. Booleans
    // read with a capital letter, and an argument without a value reads as empty text.
    EXPECT_EQ(ArgText(args[0]), "racer");
    EXPECT_EQ(ArgText(args[2]), "2.5");
    EXPECT_EQ(ArgText(args[3]), "True");
    EXPECT_EQ(ArgText(args[4]), "x");
    EXPECT_EQ(ArgText(EventArg{}), "");
}

}  // namespace
}  // namespace racer::test
