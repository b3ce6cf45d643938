// FireVisualManager: three looks over the template's particle systems, each applied once, in
// the frame after its request.
#include <gtest/gtest.h>

#include "FireWorld.h"
#include "fire/FireVisualManager.h"
#include "platform/assets/Template.h"
#include "platform/particles/ParticleSystem.h"

using engine::LogLevel;

namespace {

class FireVisualManagerTest : public FireWorld {
protected:
    // Builds a "Flames" object with three particle systems, one of them a level deeper under
    // "Group". The flag arrays are matched to the systems by position, so the default "m_ignition"
    // [0, 1, 1] leaves Heat off and shows Burning and Smoke. `flags` is pasted in as raw JSON
    // members after a comma, so it must not be empty.
    fire::FireVisualManager& Visual(
        const std::string& flags =
            R"("m_heatUp": [1, 0, 0], "m_ignition": [0, 1, 1], "m_extinguish": [0, 0, 1])") {
        const std::string text =
            R"({"name": "Flames", "components": [{"type": "FireVisualManager", )" + flags +
            R"(}], "children": [
            {"name": "Heat", "components": [{"type": "ParticleSystem"}]},
            {"name": "Group", "children": [{"name": "Burning", "components": [{"type": "ParticleSystem"}]}]},
            {"name": "Smoke", "components": [{"type": "ParticleSystem"}]}]})";
        const auto built = engine::BuildFromJsonText(scene(), text, "FireVisualManagerTest");
        return *built.at(0)->GetComponent<fire::FireVisualManager>();
    }
    /// Which systems show, in hierarchy order.
    static std::vector<bool> Shown(const fire::FireVisualManager& visual) {
        // Reads each object's own active switch, so an inactive ancestor would not show up here.
        std::vector<bool> out;
        for (const auto& ps : visual.particleSystems())
            out.push_back(ps->gameObject().activeSelf());
        return out;
    }
};

}  // namespace

TEST_F(FireVisualManagerTest, ShowsNothingUntilALookIsApplied) {
    fire::FireVisualManager& visual = Visual();
    Step(1);
    ASSERT_EQ(visual.particleSystems().size(), 3u);
    // "Group" has no particle system of its own and takes no index, so Burning sits at 1 between
    // Heat and Smoke.
    EXPECT_EQ(visual.particleSystems()[1]->gameObject().name(), "Burning") << "depth-first order";
    EXPECT_EQ(Shown(visual), (std::vector<bool>{false, false, false}));
}

TEST_F(FireVisualManagerTest, LooksFollowOneAnotherOnePerFrame) {
    fire::FireVisualManager& visual = Visual();
    Step(1);
    visual.SetHeatState();
    Step(1);
    EXPECT_EQ(Shown(visual), (std::vector<bool>{true, false, false}));
    visual.SetIgnitionState();
    Step(1);
    // A look sets the whole list and does not add to the previous one: Heat goes off here, while
    // Smoke comes on and stays on through the extinguish look.
    EXPECT_EQ(Shown(visual), (std::vector<bool>{false, true, true}));
    visual.SetExtingushState();
    Step(1);
    EXPECT_EQ(Shown(visual), (std::vector<bool>{false, false, true}));
    // The flags of the earlier looks stay set after later ones have replaced them on screen.
    EXPECT_TRUE(visual.heatStateSet() && visual.ignitionStateSet() && visual.extinguishStateSet());
}

TEST_F(FireVisualManagerTest, RequestsInOneFrameOverwriteEachOther) {
    fire::FireVisualManager& visual = Visual();
    // Both requests come before any frame has run, so only the later one is left to apply.
    visual.SetHeatState();
    visual.SetIgnitionState();
    Step(2);
    EXPECT_EQ(Shown(visual), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(visual.heatStateSet()) << "the heat look is never shown";
}

TEST_F(FireVisualManagerTest, ALookAppliedOnceNeverReturns) {
    fire::FireVisualManager& visual = Visual();
    Step(1);
    visual.SetHeatState();
    Step(1);
    visual.SetExtingushState();
    Step(1);
    // With the default flags this is {false, false, true}; a heat look that came back would turn
    // it into {true, false, false}.
    const std::vector<bool> dying = Shown(visual);
    visual.SetHeatState();
    Step(2);
    EXPECT_EQ(Shown(visual), dying);
    // Asking again in every frame must leave the picture as it is too.
    for (int i = 0; i < 5; ++i) {
        visual.SetExtingushState();
        Step(1);
    }
    EXPECT_EQ(Shown(visual), dying);
}

TEST_F(FireVisualManagerTest, FlagArraysLongerThanTheSystemsAreReported) {
    // Against three systems, the heat array has four entries and the extinguish array five, while
    // ignition fits exactly; so two errors are expected and none for ignition.
    fire::FireVisualManager& visual = Visual(
        R"("m_heatUp": [1, 0, 0, 1], "m_ignition": [0, 1, 0], "m_extinguish": [0, 0, 1, 0, 0])");
    Step(1);
    EXPECT_EQ(log().Count(LogLevel::Error,
                          "Flames FireVisualManager::heatUp bigger then the number of children "
                          "with Particle Systems"),
              1);
    EXPECT_EQ(log().Count(LogLevel::Error, "FireVisualManager::ignition"), 0);
    EXPECT_EQ(log().Count(LogLevel::Error,
                          "Flames FireVisualManager::extingush bigger then the number of children "
                          "with Particle Systems"),
              1);
    // The fourth heat entry is 1 but has no system to switch, so the first three alone decide the
    // result.
    visual.SetHeatState();
    Step(1);
    EXPECT_EQ(Shown(visual), (std::vector<bool>{true, false, false}))
        << "extra entries are ignored";
}
