// Fire nodes, chains and boxes: ignition through links, burn times, the nearest node heated by a
// burning cell's box, missing nodes, destruction and replacement.
#include <gtest/gtest.h>

#include "FireWorld.h"
#include "fire/FireBox.h"
#include "fire/FireNode.h"
#include "fire/FireNodeChain.h"
#include "fire/FireStatistics.h"
#include "fire/FireVisualManager.h"
#include "platform/assets/Template.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"

using engine::LogLevel;

namespace {

// Nodes and chains are built from JSON text, burnt for a counted number of frames, and checked for
// resistance, fuel, flames and the fate of their object. Heat reaches a node in three ways here:
// through a link from a burning node, through StartFire on its chain, or through a box that finds
// the chain by its collider. A node whose resistance is gone burns its fuel, and a valid chain
// whose nodes are all consumed can destroy or replace its object. The expected times come from the
// rates in the manager, with kDt turning frames into seconds.
constexpr float kDt = 1.0f / 60.0f;

class FireNodeTest : public FireWorld {
protected:
    /// A manager (node combustion 5, extinguish threshold 0.2) over a small terrain.
    void WithManager() { MakeManager(&MakeTerrain(), R"("m_nodeCombustionRate": 5)"); }

    /// A burnable object from template text; returns its chain.
    fire::FireNodeChain& Object(const std::string& text, engine::Vector3 at = {10, 0, 10}) {
        // The text must hold a single root object that carries the chain. A failed EXPECT does not
        // leave the function, but at(0) then throws on an empty result.
        const auto built = engine::BuildFromJsonText(scene(), text, "FireNodeTest");
        EXPECT_EQ(built.size(), 1u);
        built.at(0)->transform().setPosition(at);
        return *built.at(0)->GetComponent<fire::FireNodeChain>();
    }
    // The path is relative to the chain's own object and must lead to a child with a FireNode, as
    // neither lookup is checked.
    static fire::FireNode& Node(fire::FireNodeChain& chain, const char* path) {
        return *chain.transform().Find(path)->gameObject().GetComponent<fire::FireNode>();
    }

    /// A chain of two nodes: "A" (lit at once) heats "B".
    static std::string TwoNodes(const std::string& chainSettings, float hpB = 50) {
        // Extra chain settings get their comma here, so callers pass bare members or an empty
        // string. The link runs from A to B only, and A starts with no resistance.
        return R"({"name": "Tree", "components": [
            {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0]},
            {"type": "FireNodeChain", "m_firePropagationSpeed": 20, "m_fireNodes": [{"ref": "A"}, {"ref": "B"}])" +
               (chainSettings.empty() ? "" : ", " + chainSettings) + R"(}],
          "children": [
            {"name": "A", "position": [0, 0.5, 0], "components": [{"type": "FireNode", "m_fire": {"asset": "Fire/NodeFire"},
              "m_links": [{"ref": "B"}], "m_HP": 0, "m_fuel": 50}]},
            {"name": "B", "position": [0, 1.5, 0], "components": [{"type": "FireNode", "m_fire": {"asset": "Fire/NodeFire"},
              "m_HP": )" +
               std::to_string(hpB) + R"(, "m_fuel": 50}]}]})";
    }
};

}  // namespace

TEST_F(FireNodeTest, ALinkedNodeIgnitesOnceItsResistanceIsBurntAway) {
    WithManager();
    fire::FireNodeChain& chain = Object(TwoNodes(""));
    fire::FireNode& b = Node(chain, "B");
    // 148 frames are 2.47 s and take about 49.3 of the 50 away; the four further frames below pass
    // the 150 at which B gives way.
    Step(148);
    EXPECT_FALSE(b.isAlight()) << "50 resistance at 20 per second: 2.5 s";
    EXPECT_GT(b.HP(), 0.0f);
    Step(4);
    EXPECT_TRUE(b.isAlight());
    ASSERT_TRUE(b.flames());
    EXPECT_TRUE(b.flames()->activeInHierarchy())
        << "the template was replaced by its spawned flames";
    EXPECT_EQ(b.flames()->transform().position(), b.transform().position());
}

TEST_F(FireNodeTest, NodesBurnOnceOrTwicePerFrame) {
    WithManager();
    // A node without a chain steps once per frame: 50 fuel at 5 per second lasts 10 s.
    const auto solo = engine::BuildFromJsonText(scene(), R"({"name": "Solo", "components": [
        {"type": "FireNode", "m_fire": {"asset": "Fire/NodeFire"}, "m_HP": 0, "m_fuel": 50}]})",
                                                "FireNodeTest");
    fire::FireNode& node = *solo.at(0)->GetComponent<fire::FireNode>();
    // A node of a chain steps on its own and through its chain: 5 s.
    fire::FireNodeChain& chain = Object(TwoNodes("", 1000));
    fire::FireNode& a = Node(chain, "A");
    Step(1);
    EXPECT_FLOAT_EQ(node.extinguishThreshold(), 10.0f) << "fuel 50 times the threshold 0.2";
    EXPECT_FLOAT_EQ(node.combustionRateValue(), 5.0f);
    // Both counters start at 1 for the frame stepped above.
    int soloFrames = 1, chainFrames = 1;
    while (!node.NodeConsumed() && soloFrames < 2000) {
        // The chain's counter stops when A is consumed, while the loop runs on for the slower solo
        // node: about 300 frames against 600.
        if (!a.NodeConsumed())
            ++chainFrames;
        Step(1);
        ++soloFrames;
    }
    EXPECT_NEAR(soloFrames * kDt, 10.0f, 2 * kDt);
    EXPECT_NEAR(chainFrames * kDt, 5.0f, 2 * kDt);
    EXPECT_TRUE(node.extingushed());
    EXPECT_FALSE(node.isAlight());
    // The flames are gone one frame after the fuel runs out, not in the same frame.
    Step(1);
    EXPECT_FALSE(node.flames()) << "the flames are removed with the fire";
}

TEST_F(FireNodeTest, FlamesDieOutBelowTheThreshold) {
    WithManager();
    const auto solo = engine::BuildFromJsonText(scene(), R"({"name": "Solo", "components": [
        {"type": "FireNode", "m_fire": {"asset": "Fire/NodeFire"}, "m_HP": 0, "m_fuel": 5}]})",
                                                "FireNodeTest");
    fire::FireNode& node = *solo.at(0)->GetComponent<fire::FireNode>();
    Step(2);
    const fire::FireVisualManager* visual = node.flames()->GetComponent<fire::FireVisualManager>();
    ASSERT_NE(visual, nullptr);
    EXPECT_TRUE(visual->ignitionStateSet());
    // Two frames leave about 4.8 of the 5 fuel, still far above the threshold of 1.
    EXPECT_FALSE(visual->extinguishStateSet());
    while (node.fuel() >= 1.0f)
        Step(1);  // threshold: 5 x 0.2
    // Gives the node one more frame to react once its fuel is below the threshold.
    Step(1);
    EXPECT_TRUE(visual->extinguishStateSet());
}

TEST_F(FireNodeTest, WithoutAManagerNodesAndChainsUseTheirDefaults) {
    fire::FireNodeChain& chain = Object(TwoNodes(""));
    Step(1);
    EXPECT_FLOAT_EQ(chain.combustionRateValue(), 1.0f);
    EXPECT_FLOAT_EQ(Node(chain, "B").combustionRateValue(), 1.0f);
    // 50 is the whole fuel of B; with the manager's threshold of 0.2 it would be 10.
    EXPECT_FLOAT_EQ(Node(chain, "B").extinguishThreshold(), 50.0f);
    EXPECT_EQ(log().Count(LogLevel::Warning), 0) << "the tag exists; nothing is searched for";
}

TEST_F(FireNodeTest, ABurningCellHeatsTheNearestNodeAndTheFirstOnATie) {
    WithManager();
    fire::FireNodeChain& chain = Object(R"({"name": "Fence", "components": [
        {"type": "FireNodeChain", "m_fireNodes": [{"ref": "Left"}, {"ref": "Right"}, {"ref": "Top"}]}],
      "children": [
        {"name": "Left", "position": [-1, 0, 0], "components": [{"type": "FireNode", "m_HP": 10}]},
        {"name": "Right", "position": [1, 0, 0], "components": [{"type": "FireNode", "m_HP": 10}]},
        {"name": "Top", "position": [0, 3, 0], "components": [{"type": "FireNode", "m_HP": 10}]}]})");
    Step(1);
    // Left stands at x 9 and Right at x 11, so both are one unit away, and Left wins because it
    // comes first in m_fireNodes.
    chain.StartFire({10, 0, 10});  // both ends at one unit
    EXPECT_FLOAT_EQ(Node(chain, "Left").HP(), 10 - 5 * kDt);
    EXPECT_FLOAT_EQ(Node(chain, "Right").HP(), 10.0f);
    // Now Right is one unit away and Left three. Left's earlier loss plays no part in the choice.
    chain.StartFire({12, 0, 10});
    EXPECT_FLOAT_EQ(Node(chain, "Right").HP(), 10 - 5 * kDt);
    // Top is two units away, the two ends about 5.1, so height counts in the distance.
    chain.StartFire({10, 5, 10});
    EXPECT_FLOAT_EQ(Node(chain, "Top").HP(), 10 - 5 * kDt);
}

TEST_F(FireNodeTest, AChainWithAMissingNodeReportsItOnceAndStaysInert) {
    WithManager();
    fire::FireNodeChain& chain = Object(R"({"name": "Broken", "components": [
        {"type": "FireNodeChain", "m_destroyAfterFire": true, "m_fireNodes": [{"ref": "A"}, null]}],
      "children": [{"name": "A", "components": [{"type": "FireNode", "m_HP": 0, "m_fuel": 0.5}]}]})");
    const engine::Ref<engine::GameObject> object(&chain.gameObject());
    // The present node needs only 0.5 / 5 = 0.1 s to burn out. The rest of the 2 s gives the chain
    // time to repeat its error or destroy its object, and it must do neither.
    Step(120);
    EXPECT_EQ(log().Count(LogLevel::Error, "Fire Node Chain on Broken has missing Fire Nodes!"), 1);
    EXPECT_FALSE(chain.validChain());
    EXPECT_TRUE(Node(chain, "A").NodeConsumed()) << "its present node still burns on its own";
    EXPECT_TRUE(object) << "an invalid chain never destroys its object";
}

TEST_F(FireNodeTest, ABurntChainDestroysOrReplacesItsObject) {
    WithManager();
    // Zero resistance for B lights both nodes at the start, so both run out of fuel at about the
    // same time.
    fire::FireNodeChain& destroyed =
        Object(TwoNodes(R"("m_destroyAfterFire": true)", 0), {5, 0, 5});
    fire::FireNodeChain& replaced = Object(
        TwoNodes(R"("m_replaceAfterFire": true, "m_replacementMesh": {"asset": "Fire/BurntTree"})",
                 0),
        {20, 0, 20});
    // The turn is there to show that the replacement takes over the rotation as well as the
    // position.
    replaced.transform().setEulerAngles({0, 30, 0});
    fire::FireNodeChain& kept = Object(TwoNodes(R"("m_replaceAfterFire": true)", 0), {25, 0, 25});
    // Two of these objects vanish during the steps below, after which the chain references may no
    // longer be used.
    const engine::Ref<engine::GameObject> a(&destroyed.gameObject()), b(&replaced.gameObject()),
        c(&kept.gameObject());
    // Each node burns 50 fuel at twice 5 per second, which takes 5 s; the sixth second is slack.
    StepSeconds(6);  // both nodes burn through their chain in 5 s
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c) << "replacing needs a replacement";
    const engine::GameObject* burnt = scene().Find("BurntTree(Clone)");
    ASSERT_NE(burnt, nullptr);
    EXPECT_EQ(burnt->transform().position(), engine::Vector3(20, 0, 20));
    EXPECT_NEAR(burnt->transform().eulerAngles().y, 30.0f, 1e-3f);
    const fire::FireStatistics& stats = fire::FireStatistics::Of(scene());
    EXPECT_EQ(stats.objectsDestroyed, 1);
    EXPECT_EQ(stats.objectsReplaced, 1);
    // Three objects with two nodes each: the kept object counts here too, though it is neither
    // destroyed nor replaced.
    EXPECT_EQ(stats.nodesBurntOut, 6);
}

TEST_F(FireNodeTest, ABoxHeatsTheObjectsItTouchesButNeverTheTerrain) {
    WithManager();
    // WithManager does not return its terrain, so it is looked up in the scene.
    engine::Terrain& terrain = *scene().FindObjectOfType<engine::Terrain>();
    // The terrain carries a chain too: its collider is skipped by name.
    const auto terrainNode =
        engine::BuildFromJsonText(scene(), R"({"name": "GroundNode", "components": [
        {"type": "FireNode", "m_HP": 10}]})",
                                  "FireNodeTest", &terrain.transform());
    fire::FireNodeChain& groundChain = terrain.gameObject().AddComponent<fire::FireNodeChain>();
    // The node list is filled by hand before the first frame, so the chain already has its node
    // when it starts.
    groundChain.m_fireNodes.emplace_back(terrainNode.at(0)->GetComponent<fire::FireNode>());
    fire::FireNodeChain& tree = Object(TwoNodes("", 10), {10, 0, 10});
    // A collider on a child whose chain sits on the parent is not looked for.
    fire::FireNodeChain& shed = Object(R"({"name": "Shed", "components": [
        {"type": "FireNodeChain", "m_fireNodes": [{"ref": "Wall"}]}],
      "children": [{"name": "Wall", "components": [{"type": "BoxCollider"}, {"type": "FireNode", "m_HP": 10}]}]})",
                                       {11, 0.5f, 10});
    // A single frame is enough to start everything; with more, A would begin to heat B through its
    // link and disturb the values below.
    Step(1);

    fire::FireBox box;
    // The box sits low between the tree at x 10 and the shed at x 11, close to the ground, so all
    // three are candidates. The second argument is the object name to skip.
    box.Init({10.5f, 0.2f, 10}, "Terrain");
    box.setRadius({0.5f, 0.5f, 0.5f});
    box.DetectionTest();
    // A started at 0 and goes below it, so resistance is not clamped at zero. A is about 0.6 from
    // the box and B about 1.4.
    EXPECT_FLOAT_EQ(Node(tree, "A").HP(), -5 * kDt) << "the node nearest to the box";
    EXPECT_FLOAT_EQ(Node(tree, "B").HP(), 10.0f);
    // This node would have lost resistance if the terrain's chain had been heated.
    EXPECT_FLOAT_EQ(Node(groundChain, "GroundNode").HP(), 10.0f);
    // The wall's collider has a node beside it but no chain, and the search does not climb to the
    // parent.
    EXPECT_FLOAT_EQ(Node(shed, "Wall").HP(), 10.0f);
}
