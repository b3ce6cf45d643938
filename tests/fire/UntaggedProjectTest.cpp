// A project whose settings define no "Fire" tag: grids and chains search the scene for the
// manager and say so; nodes search silently.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FireWorld.h"
#include "fire/FireNode.h"
#include "fire/FireNodeChain.h"
#include "platform/assets/Template.h"
#include "platform/engine/Transform.h"

using engine::LogLevel;

namespace {

/// A content folder holding only project settings without the "Fire" tag.
engine::ApplicationOptions UntaggedContent() {
    const auto dir = std::filesystem::temp_directory_path() / "fire-untagged-content";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the application reads it.
    std::ofstream(dir / "ProjectSettings.json") << R"({"tags": ["Untagged", "MainCamera"],
        "layers": {"0": "Default", "11": "Terrain"}})";
    engine::ApplicationOptions options;
    options.contentDir = dir.string();
    return options;
}

class UntaggedProjectTest : public FireWorld {
protected:
    // The argument is evaluated before the base class is constructed, so the settings file exists
    // by the time the application starts.
    UntaggedProjectTest() : FireWorld(UntaggedContent()) {}
};

}  // namespace

TEST_F(UntaggedProjectTest, GridsChainsAndNodesSearchForTheManager) {
    engine::Terrain& terrain = MakeTerrain();
    // The manager is tagged "Untagged" because this project does not define "Fire". The combustion
    // rate of 3 serves as a marker that the chain and the node read below.
    fire::FireManager& manager =
        MakeManager(&terrain, R"("m_staggeredGridConstruction": false, "m_nodeCombustionRate": 3)",
                    "", "Untagged");
    // No flames here: the content folder holds nothing but the settings file, so the template
    // could not be loaded.
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 4, 4, false);
    const auto built = engine::BuildFromJsonText(scene(), R"({"name": "Bush", "components": [
        {"type": "FireNodeChain", "m_fireNodes": [{"ref": "Twig"}]}],
      "children": [{"name": "Twig", "components": [{"type": "FireNode"}]}]})",
                                                 "UntaggedProjectTest");
    Step(1);
    EXPECT_EQ(grid.fireManager(), &manager);
    EXPECT_TRUE(grid.gridCreated());
    // Three objects search, but the node does so silently, hence two warnings.
    EXPECT_EQ(log().Count(LogLevel::Warning, "No 'Fire' tag set, looking for Fire Manager."), 2)
        << "one from the grid, one from the chain";
    EXPECT_EQ(log().Count(LogLevel::Warning, "Fire Manager does not have the tag 'Fire'."), 0);
    const fire::FireNodeChain& chain = *built.at(0)->GetComponent<fire::FireNodeChain>();
    EXPECT_FLOAT_EQ(chain.combustionRateValue(), 3.0f);
    // The node sits on the child "Twig", so it is reached through the chain's transform; 3 shows
    // that the manager's rate got there as well.
    EXPECT_FLOAT_EQ(chain.transform()
                        .Find("Twig")
                        ->gameObject()
                        .GetComponent<fire::FireNode>()
                        ->combustionRateValue(),
                    3.0f);
}
