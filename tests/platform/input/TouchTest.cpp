// Fingers: down / update / up events to subscribers, RAII subscriptions, the mouse as a finger.
#include <string>
#include <vector>

#include "InputFixture.h"

using engine::Finger;
using engine::Touch;
using engine::Vector2;

namespace inputtest {
namespace {

// Checks the finger event stream by playing scripted input frame by frame and comparing what
// subscribers heard. Listen() subscribes three handlers that pass each event to Note(), which
// appends a line to the shared journal. A test scripts its input first, then steps, and must hold
// the returned subscriptions for as long as it wants events.
class TouchTest : public InputFixture {
protected:
    std::vector<std::string> journal;
    // The order matters to callers: index 0 is down, 1 is update, 2 is up. The handlers capture
    // this, so they write to the journal of the running test.
    std::vector<engine::FingerSubscription> Listen() {
        std::vector<engine::FingerSubscription> subs;
        subs.push_back(Touch::OnFingerDown([this](const Finger& f) { Note("down", f); }));
        subs.push_back(Touch::OnFingerUpdate([this](const Finger& f) { Note("update", f); }));
        subs.push_back(Touch::OnFingerUp([this](const Finger& f) { Note("up", f); }));
        return subs;
    }
    // Only x is kept, cut to an int, so a finger of index 0 at (10, 0) gives "down 0 10".
    void Note(const char* what, const Finger& f) {
        journal.push_back(std::string(what) + " " + std::to_string(f.index) + " " +
                          std::to_string(int(f.screenPosition.x)));
    }
};

TEST_F(TouchTest, FingerEventsArriveInOrderFromDownToUp) {
    auto subs = Listen();
    Script()
        .FingerDown(1, 500, Vector2(10, 0))
        .FingerMove(2, 500, Vector2(20, 0))
        .FingerDown(2, 900, Vector2(70, 0))
        .FingerUp(3, 500, Vector2(25, 0));
    Step(5);  // frames 0..4
    // A finger also gets an update in the frames it goes down and lifts, and the updates of a
    // frame come before its up.
    const std::vector<std::string> expected = {
        "down 0 10",   "update 0 10",                 // frame 1
        "down 1 70",   "update 0 20", "update 1 70",  // frame 2: second finger
        "update 0 25", "update 1 70", "up 0 25",      // frame 3: first lifted
        "update 1 70"};                               // frame 4
    EXPECT_EQ(journal, expected);
    ASSERT_EQ(Touch::fingers().size(), 1u);
    // The remaining finger keeps index 1 after finger 0 is gone; indices are not compacted.
    EXPECT_EQ(Touch::fingers()[0].index, 1);
    EXPECT_EQ(Touch::fingers()[0].startScreenPosition, Vector2(70, 0));
}

TEST_F(TouchTest, EndedSubscriptionsHearNothingAndMayOutliveTheInput) {
    auto subs = Listen();
    Script().FingerDown(1, 1, Vector2(0, 0)).FingerMove(3, 1, Vector2(5, 0));
    Step(2);
    // Frames 0 and 1 ran: one down and one update.
    EXPECT_EQ(journal.size(), 2u);
    subs[1].reset();  // no more updates
    Step(2);
    EXPECT_EQ(journal.size(), 2u);
    engine::FingerSubscription moved = std::move(subs[2]);
    EXPECT_TRUE(moved.active());
    EXPECT_FALSE(subs[2].active());
    // The application (and its input) goes first; the subscriptions end quietly after it.
    Restart();
    EXPECT_FALSE(moved.active());
}

TEST_F(TouchTest, HandlersMayUnsubscribeThemselvesWhileBeingCalled) {
    // Declared before the handler, which captures it by reference to end its own subscription
    // mid-call.
    engine::FingerSubscription self;
    int calls = 0;
    self = Touch::OnFingerUpdate([&](const Finger&) {
        ++calls;
        self.reset();
    });
    auto other = Touch::OnFingerUpdate([&](const Finger&) { ++calls; });
    Script().FingerDown(1, 1, Vector2(0, 0));
    Step(4);
    EXPECT_EQ(calls, 1 + 3);  // the first handler once, the second every frame
}

TEST_F(TouchTest, MouseDrivesAFingerOnlyWhenAsked) {
    auto subs = Listen();
    Script()
        .PressMouse(1, 0, Vector2(40, 0))
        .ReleaseMouse(2, 0, Vector2(45, 0))
        .PressMouse(3, 0, Vector2(50, 0))
        .MoveMouse(4, Vector2(60, 0))
        .ReleaseMouse(5, 0, Vector2(60, 0));
    // Frames 0 to 2 cover the first press and release, which go unheard while simulation is off.
    Step(3);
    EXPECT_TRUE(journal.empty());
    Touch::setSimulateWithMouse(true);
    Step(3);
    // Frames 3 to 5; the mouse finger has index -1.
    const std::vector<std::string> expected = {"down -1 50", "update -1 50", "update -1 60",
                                               "update -1 60", "up -1 60"};
    EXPECT_EQ(journal, expected);
}

}  // namespace
}  // namespace inputtest
