// TerrainData: whole-layer and block reads and writes of the detail layers and texture weights,
// and height sampling on the collider's triangles.
#include <gtest/gtest.h>

#include "platform/terrain/TerrainData.h"

using engine::AlphaMap;
using engine::DetailMap;
using engine::TerrainData;

namespace {

TerrainData MapsOnly(int detailRes, int detailLayers, int alphaRes, int textureLayers) {
    TerrainData data;
    data.SetDetailLayout(
        detailRes, std::vector<engine::DetailPrototype>(static_cast<std::size_t>(detailLayers)));
    data.SetAlphamapLayout(
        alphaRes, std::vector<engine::TerrainLayer>(static_cast<std::size_t>(textureLayers)));
    return data;
}

}  // namespace

TEST(TerrainDataTest, WholeDetailLayerRoundTripsAndLayersStaySeparate) {
    TerrainData data = MapsOnly(8, 2, 4, 2);
    DetailMap grass(8, 8);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c)
            grass(r, c) = r * 10 + c;
    }
    ASSERT_TRUE(data.SetDetailLayer(0, 0, 0, grass));
    EXPECT_EQ(data.GetDetailLayer(0, 0, 8, 8, 0), grass);
    EXPECT_EQ(data.GetDetailLayer(0, 0, 8, 8, 1), DetailMap(8, 8));
    EXPECT_EQ(data.detailWriteCount(), 2u);  // the layout, then the layer
}

TEST(TerrainDataTest, BlocksAreClippedToTheLayer) {
    TerrainData data = MapsOnly(4, 1, 4, 1);
    // A 3 x 3 block whose corner hangs over the last row and column: only (3, 3) lands.
    DetailMap block(3, 3, 7);
    ASSERT_TRUE(data.SetDetailLayer(3, 3, 0, block));
    const DetailMap whole = data.GetDetailLayer(0, 0, 4, 4, 0);
    int set = 0;
    for (int v : whole.values())
        set += v == 7;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(whole(3, 3), 7);
    // Reading past the edges gives zeros there; rows follow z, columns x.
    const DetailMap read = data.GetDetailLayer(2, 3, 3, 2, 0);
    EXPECT_EQ(read.rows(), 2);
    EXPECT_EQ(read.columns(), 3);
    EXPECT_EQ(read(0, 1), 7);
    EXPECT_EQ(read(1, 1), 0);
    EXPECT_EQ(read(0, 2), 0);
}

TEST(TerrainDataTest, UnknownLayersAndMismatchedWeightsAreRefused) {
    TerrainData data = MapsOnly(4, 2, 4, 3);
    EXPECT_FALSE(data.SetDetailLayer(0, 0, 2, DetailMap(4, 4, 1)));
    EXPECT_FALSE(data.SetDetailLayer(0, 0, -1, DetailMap(4, 4, 1)));
    EXPECT_TRUE(data.GetDetailLayer(0, 0, 4, 4, 5).empty());
    EXPECT_FALSE(data.SetAlphamaps(0, 0, AlphaMap(4, 4, 2, 1)));
    // Layer 0 is the ground everywhere until painted; the refused write changed nothing.
    const AlphaMap weights = data.GetAlphamaps(0, 0, 4, 4);
    EXPECT_EQ(weights(2, 1, 0), 1.0f);
    EXPECT_EQ(weights(2, 1, 1), 0.0f);
}

TEST(TerrainDataTest, AlphamapBlockWritesLandAtTheirOffset) {
    TerrainData data = MapsOnly(4, 1, 4, 2);
    AlphaMap patch(1, 2, 2);
    patch(0, 0, 1) = 1;
    patch(0, 1, 1) = 0.5f;
    ASSERT_TRUE(data.SetAlphamaps(1, 2, patch));  // first column 1, first row 2
    EXPECT_EQ(data.alphamap()(2, 1, 1), 1.0f);
    EXPECT_EQ(data.alphamap()(2, 1, 0), 0.0f);
    EXPECT_EQ(data.alphamap()(2, 2, 1), 0.5f);
    EXPECT_EQ(data.alphamap()(1, 1, 0), 1.0f);
}

TEST(TerrainDataTest, InterpolatedHeightUsesTheColliderTriangles) {
    TerrainData data;
    data.setSize({2, 10, 2});
    // 3 x 3 samples one unit apart; only sample (x 1, z 0) is raised.
    data.SetHeights(3, {0, 4, 0, 0, 0, 0, 0, 0, 0});
    auto at = [&](float x, float z) { return data.GetInterpolatedHeight(x / 2, z / 2); };
    EXPECT_FLOAT_EQ(at(1, 0), 4);
    // The quad (0..1, 0..1) is split from (0, 0) to (1, 1): below the diagonal the raised
    // corner counts, above it only the other corners do.
    EXPECT_FLOAT_EQ(at(0.75f, 0.25f), 2);
    EXPECT_FLOAT_EQ(at(0.25f, 0.75f), 0);
    EXPECT_FLOAT_EQ(at(0.5f, 0.5f), 0);
    // Positions off the terrain take the edge.
    EXPECT_FLOAT_EQ(at(1, -3), 4);
    EXPECT_FLOAT_EQ(data.GetHeight(-5, 0), 0);
    EXPECT_FLOAT_EQ(data.maxHeight(), 4);
}
