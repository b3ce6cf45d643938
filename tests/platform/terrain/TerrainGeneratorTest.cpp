// The terrain generator: the same settings give the same maps; texture rules and detail layers.
#include <gtest/gtest.h>

#include "platform/terrain/TerrainGenerator.h"

using engine::TerrainCoverage;
using engine::TerrainGeneratorSettings;

namespace {

// The tests refer to the texture layers by index, 0 Base, 1 Patches, 2 Steep and 3 None, so their
// order here must not change.
TerrainGeneratorSettings Hills(int seed) {
    TerrainGeneratorSettings s;
    s.seed = seed;
    s.size = {64, 30, 64};
    // 65 samples span 64 intervals, so they lie one unit apart along the 64-unit sides.
    s.heightmapResolution = 65;
    // Twice the alphamap resolution; the grass check divides by 2 because of it.
    s.detailResolution = 128;
    s.alphamapResolution = 64;
    s.hillHeight = 24;
    s.hillScale = 20;
    s.layers = {{"Grass", {0, 1, 0, 1}, TerrainCoverage::Base, 24, 0},
                {"Dry", {1, 1, 0, 1}, TerrainCoverage::Patches, 10, 0.55f},
                {"Rock", {0.5f, 0.5f, 0.5f, 1}, TerrainCoverage::Steep, 24, 25},
                {"Scorch", {0, 0, 0, 1}, TerrainCoverage::None, 24, 0}};
    // Grass may reach 6 in a cell and grows on texture layers 0 and 1. Burnt has 0 and no layers,
    // so its map must stay at zero.
    s.details = {{"Grass", {0, 1, 0, 1}, 6, {0, 1}}, {"Burnt", {0, 0, 0, 1}, 0, {}}};
    return s;
}

}  // namespace

TEST(TerrainGeneratorTest, SameSettingsGiveTheSameMaps) {
    const engine::TerrainData a = engine::GenerateTerrainData(Hills(3));
    const engine::TerrainData b = engine::GenerateTerrainData(Hills(3));
    const engine::TerrainData c = engine::GenerateTerrainData(Hills(4));
    EXPECT_TRUE(
        std::equal(a.heights().begin(), a.heights().end(), b.heights().begin(), b.heights().end()));
    EXPECT_EQ(a.alphamap(), b.alphamap());
    // Dereferenced, so that the contents of the maps are compared and not their addresses.
    EXPECT_EQ(*a.detailLayer(0), *b.detailLayer(0));
    EXPECT_FALSE(
        std::equal(a.heights().begin(), a.heights().end(), c.heights().begin(), c.heights().end()));
}

TEST(TerrainGeneratorTest, EachCellHasOneLayerAndTheRulesHold) {
    const TerrainGeneratorSettings settings = Hills(5);
    const engine::TerrainData data = engine::GenerateTerrainData(settings);
    ASSERT_EQ(data.alphamapLayers(), 4);
    ASSERT_EQ(data.detailLayerCount(), 2);
    EXPECT_EQ(data.heightmapResolution(), 65);
    EXPECT_LE(data.maxHeight(), settings.hillHeight);
    EXPECT_GE(data.minHeight(), 0.0f);
    int perLayer[4] = {0, 0, 0, 0};
    const engine::AlphaMap& w = data.alphamap();
    for (int r = 0; r < w.rows(); ++r) {
        for (int c = 0; c < w.columns(); ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += w(r, c, k);
                // Counts full weights alone: a blended cell would count for no layer.
                if (w(r, c, k) == 1.0f)
                    ++perLayer[k];
            }
            EXPECT_EQ(sum, 1.0f);
        }
    }
    // These need a seed whose hills give base, patches and steep ground; changed settings may call
    // for another one.
    EXPECT_GT(perLayer[0], 0);
    EXPECT_GT(perLayer[1], 0);
    EXPECT_GT(perLayer[2], 0) << "steep hills should carry rock";
    EXPECT_EQ(perLayer[3], 0) << "a None layer is never painted";

    // Grass grows only where grass or dry grass lies (two detail cells per weight cell).
    const engine::DetailMap& grass = *data.detailLayer(0);
    for (int r = 0; r < grass.rows(); ++r) {
        for (int c = 0; c < grass.columns(); ++c) {
            // Detail rows 6 and 7 both lie on weight row 3.
            const bool fertile = w(r / 2, c / 2, 0) == 1.0f || w(r / 2, c / 2, 1) == 1.0f;
            // Checked both ways: a fertile cell must hold grass, and another cell none.
            EXPECT_EQ(grass(r, c) > 0, fertile) << "row " << r << " column " << c;
            EXPECT_LE(grass(r, c), 6);
        }
    }
    for (int v : data.detailLayer(1)->values())
        EXPECT_EQ(v, 0);
}

// The same seed gives rock in the test above, so the height of 0 is what must remove it.
TEST(TerrainGeneratorTest, FlatGroundCarriesNoRock) {
    TerrainGeneratorSettings settings = Hills(5);
    settings.hillHeight = 0;
    const engine::TerrainData data = engine::GenerateTerrainData(settings);
    for (int r = 0; r < data.alphamapResolution(); ++r) {
        for (int c = 0; c < data.alphamapResolution(); ++c)
            EXPECT_EQ(data.alphamap()(r, c, 2), 0.0f);
    }
}
