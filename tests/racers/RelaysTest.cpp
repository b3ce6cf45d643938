// The animation event relay and the firefighter's water, on small hand-built objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RacerWorld.h"
#include "platform/engine/Component.h"
#include "racers/AnimationEventListener.h"
#include "racers/FireWater.h"

namespace racer {
namespace {

// Stands in for a handler above the model: it accepts just the relay's default message and keeps
// the payloads in order of arrival.
class Recorder final : public engine::ComponentOf<Recorder> {
public:
    static constexpr std::string_view kTypeName = "Recorder";
    bool ReceiveMessage(std::string_view message, const engine::MessageValue& value) override {
        // Returning false marks the message as not handled, which is what lets the renaming test
        // tell the two names apart.
        if (message != "OnAnimationEventListener")
            return false;
        // The payload has to be a string; std::get throws on any other alternative.
        received.push_back(std::get<std::string>(value));
        return true;
    }
    std::vector<std::string> received;
};

// The middle object has no handler, so the event must pass through it to reach the recorder two
// levels up.
TEST(AnimationEventListenerTest, RelaysEventsUpToTheHandlers) {
    RacerWorld world;
    engine::GameObject& root = world.scene().CreateGameObject("root");
    engine::GameObject& mid = world.scene().CreateGameObject("mid", &root.transform());
    engine::GameObject& model = world.scene().CreateGameObject("model", &mid.transform());
    auto& top = root.AddComponent<Recorder>();
    model.AddComponent<AnimationEventListener>();
    model.SendMessage(AnimationEventListener::kEventFunction, std::string("kneele_finish"));
    EXPECT_EQ(top.received, std::vector<std::string>{"kneele_finish"});
}

TEST(AnimationEventListenerTest, UnhandledEventsAreDroppedSilently) {
    RacerWorld world;
    engine::GameObject& root = world.scene().CreateGameObject("root");
    engine::GameObject& model = world.scene().CreateGameObject("model", &root.transform());
    model.AddComponent<AnimationEventListener>();
    // Clearing after the set-up means that the counts below cover nothing but the send.
    world.logs().Clear();
    model.SendMessage(AnimationEventListener::kEventFunction, std::string("slash"));
    EXPECT_EQ(world.logs().Count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(world.logs().Count(engine::LogLevel::Error), 0);
}

// Recorder and listener share one object here, so the distance travelled plays no part: the
// recorder stays empty purely because the relayed name is not the one it accepts.
TEST(AnimationEventListenerTest, RelaysUnderItsConfiguredName) {
    RacerWorld world;
    engine::GameObject& root = world.scene().CreateGameObject("root");
    auto& top = root.AddComponent<Recorder>();
    auto& listener = root.AddComponent<AnimationEventListener>();
    listener.animationListenerMethodName = "SomethingElse";
    root.SendMessage(AnimationEventListener::kEventFunction, std::string("slash"));
    EXPECT_TRUE(top.received.empty());
    // Its own function name would loop for ever: refused with an error.
    listener.animationListenerMethodName = std::string(AnimationEventListener::kEventFunction);
    root.SendMessage(AnimationEventListener::kEventFunction, std::string("slash"));
    // Exactly one error is expected, for the single send made under the refused name.
    EXPECT_EQ(world.logs().Count(engine::LogLevel::Error, "cannot relay"), 1);
}

// Collisions are handed to the component directly, so no particle system or simulated frame is
// needed.
TEST(FireWaterTest, PutsOutAFlameOnceAndIgnoresEverythingElse) {
    RacerWorld world;
    engine::GameObject& hose = world.scene().CreateGameObject("hose");
    auto& water = hose.AddComponent<FireWater>();
    engine::GameObject& wall = world.scene().CreateGameObject("wall");
    engine::GameObject& flame = world.scene().CreateGameObject("flame");
    flame.setTag("flame");
    flame.transform().setPosition({1, 0, 5});

    // The wall carries no "flame" tag, so it must neither be switched off nor leave smoke behind.
    water.OnParticleCollision(wall);
    EXPECT_TRUE(wall.activeSelf());
    EXPECT_EQ(CountActive(world.scene(), "fireman_smoke(Clone)"), 0);

    water.OnParticleCollision(flame);
    EXPECT_FALSE(flame.activeSelf());
    // One smoke object is the baseline for the repeat below, so the test stops here if it is
    // missing.
    ASSERT_EQ(CountActive(world.scene(), "fireman_smoke(Clone)"), 1);
    // A second drop in the same step finds the fire out already.
    water.OnParticleCollision(flame);
    EXPECT_EQ(CountActive(world.scene(), "fireman_smoke(Clone)"), 1);
}

TEST(FireWaterTest, TriggerEntersAreReported) {
    RacerWorld world;
    engine::GameObject& hose = world.scene().CreateGameObject("hose");
    auto& water = hose.AddComponent<FireWater>();
    std::vector<engine::Particle> enters(2);
    water.OnEnterCollider(enters);
    // Two particles enter but one entry is expected: the report is made per call, not per
    // particle.
    EXPECT_EQ(world.logs().Count(engine::LogLevel::Info, "11111"), 1);
    water.OnParticleTrigger();  // no particle system: nothing to report
    // The count is still 1 from the call above, which shows that the trigger callback added
    // nothing.
    EXPECT_EQ(world.logs().Count(engine::LogLevel::Info, "11111"), 1);
}

}  // namespace
}  // namespace racer
