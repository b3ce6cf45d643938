// GetChildByName: direct children before anything deeper, then each child's subtree in order.
#include <gtest/gtest.h>

#include "CoreWorld.h"
#include "platform/engine/GameObject.h"
#include "support/TransformExtensions.h"

namespace racer::test {
namespace {

class ChildSearchTest : public ::testing::Test {
protected:
    // Children are searched in sibling order, so the order in which a test calls Add is part of
    // its setup.
    engine::GameObject& Add(const std::string& name, engine::GameObject& parent) {
        return world.scene().CreateGameObject(name, &parent.transform());
    }
    engine::Transform* Search(engine::GameObject& from, std::string_view name) {
        return TransformExtensions::GetChildByName(from.transform(), name);
    }
    CoreWorld world;
    // Must stay below the world, since members are initialised in declaration order. The name
    // matches what one test searches for, to show that the root itself is skipped.
    engine::GameObject& root = world.scene().CreateGameObject("Name");
};

TEST_F(ChildSearchTest, DeepMatchUnderAnEarlierChildWinsOverADirectChildOfALaterOne) {
    engine::GameObject& first = Add("first", root);
    engine::GameObject& deep = Add("Name", Add("middle", first));
    engine::GameObject& second = Add("second", root);
    Add("Name", second);
    // Neither "first" nor "second" matches, so the search goes through the whole subtree of
    // "first" before looking under "second". The result lies three levels down and beats a match
    // at two, which a breadth-first search would have returned.
    EXPECT_EQ(Search(root, "Name"), &deep.transform());
}

TEST_F(ChildSearchTest, DirectChildComesBeforeAnythingDeeperUnderTheSameNode) {
    engine::GameObject& first = Add("first", root);
    Add("target", first);
    engine::GameObject& direct = Add("target", root);
    // The other "target" sits under an earlier sibling and would win in a plain depth-first walk;
    // here all direct children are compared before any of them is entered.
    EXPECT_EQ(Search(root, "target"), &direct.transform());
}

TEST_F(ChildSearchTest, InactiveObjectsAreFoundAndTheRootNeverIs) {
    engine::GameObject& hidden = Add("hidden", root);
    hidden.SetActive(false);
    engine::GameObject& below = Add("below", hidden);
    EXPECT_EQ(Search(root, "hidden"), &hidden.transform());
    EXPECT_EQ(Search(root, "below"), &below.transform());
    EXPECT_EQ(Search(root, "Name"), nullptr);  // the root's own name
    EXPECT_EQ(Search(root, "missing"), nullptr);
    EXPECT_EQ(Search(root, "BELOW"), nullptr);  // exact names only
}

}  // namespace
}  // namespace racer::test
