// FireGrassRemover: the burnt square in the manager's working copies: grass removed or swapped
// for burnt grass on the square with its border, scorch inside it.
#include <gtest/gtest.h>

#include "FireWorld.h"
#include "fire/FireGrassRemover.h"

namespace {

// Checks what burning one spot does to the manager's working copies of grass and ground weights.
// Remover builds terrain, manager and remover and keeps the first two in the fixture, so a test
// can prepare single cells, call DeleteGrassOnPosition with a world position and read the maps
// back. Maps are indexed row first, with the row taken from z and the column from x.
class FireGrassRemoverTest : public FireWorld {
protected:
    fire::FireGrassRemover& Remover(const TerrainSpec& spec, const std::string& settings,
                                    bool scorchLayer = true) {
        terrain_ = &MakeTerrain(spec);
        // The manager needs the terrain to copy from, so it comes second. With scorchLayer false
        // there is no scorch record and the remover falls back to texture 0.
        manager_ =
            &MakeManager(terrain_, settings, UniformTextures(spec.textureLayers, scorchLayer));
        fire::FireGrassRemover& remover = CreateWith<fire::FireGrassRemover>("Remover");
        // The remover reads the manager's settings in its first frame; DeleteGrassOnPosition is
        // called only after that.
        Step(1);
        EXPECT_TRUE(remover.configured());
        return remover;
    }
    /// Weight of `layer` at [row, column] in the working copy.
    float Weight(int row, int column, int layer) {
        return manager_->terrainAlpha()(row, column, layer);
    }
    engine::Terrain* terrain_ = nullptr;
    fire::FireManager* manager_ = nullptr;
};

}  // namespace

TEST_F(FireGrassRemoverTest, ReplaceModeSwapsGrassOnTheSquareAndScorchesItsInside) {
    fire::FireGrassRemover& remover = Remover({.textureLayers = 3}, "");
    // Burnt grass may appear only where living grass stood, so this emptied cell has to stay empty
    // in the replacement map as well.
    manager_->terrainMap()(19, 9) = 0;  // one cell of the square without grass
    // A mark far from the square, to show that burnt grass elsewhere survives the call.
    manager_->terrainReplacementMap()(30, 30) = 4;
    remover.DeleteGrassOnPosition({10.5f, 0, 20.5f});
    for (int r = 18; r <= 22; ++r) {
        for (int c = 8; c <= 12; ++c) {
            const bool square = r >= 19 && r <= 21 && c >= 9 && c <= 11;
            EXPECT_EQ(manager_->terrainMap()(r, c), square ? 0 : 3) << r << "," << c;
            const bool swapped = square && !(r == 19 && c == 9);
            EXPECT_EQ(manager_->terrainReplacementMap()(r, c), swapped ? 1 : 0) << r << "," << c;
            // The bounds run from 19.5 to 21.5 in rows and 9.5 to 11.5 in columns, and only whole
            // cells strictly between them are scorched: 20 and 21, 10 and 11. The grass square
            // starts one cell earlier, at 19 and 9.
            const bool scorched = (r == 20 || r == 21) && (c == 10 || c == 11);
            EXPECT_EQ(Weight(r, c, 2), scorched ? 1.0f : 0.0f) << r << "," << c;
            EXPECT_EQ(Weight(r, c, 0), scorched ? 0.0f : 1.0f) << r << "," << c;
        }
    }
    EXPECT_EQ(manager_->terrainReplacementMap()(30, 30), 4);
    EXPECT_TRUE(manager_->dirty());
    // The order is upper row, lower row, upper column, lower column.
    EXPECT_EQ(remover.pixelPoints(), (std::array<float, 4>{21.5f, 19.5f, 11.5f, 9.5f}));
    // Only the working copies changed.
    EXPECT_EQ((*terrain_->terrainData().detailLayer(0))(20, 10), 3);
}

TEST_F(FireGrassRemoverTest, RemoveModeEmptiesTheLivingGrassOnly) {
    // Single-layer mode: the living grass goes, the burnt grass stays as it was.
    fire::FireGrassRemover& single = Remover({}, R"("m_removeGrassOnceBurnt": true)");
    // Old burnt grass under the spot: remove mode must neither clear it nor write a 1 over it.
    manager_->terrainReplacementMap()(10, 10) = 2;
    single.DeleteGrassOnPosition({10, 0, 10});
    EXPECT_EQ(manager_->terrainMap()(10, 10), 0);
    EXPECT_EQ(manager_->terrainMap()(9, 11), 0);
    EXPECT_EQ(manager_->terrainReplacementMap()(10, 10), 2);
    EXPECT_EQ(manager_->terrainReplacementMap()(9, 11), 0);
}

TEST_F(FireGrassRemoverTest, MultiLayerRemoveModeEmptiesEveryLayer) {
    fire::FireGrassRemover& multi = Remover(
        {.detailLayers = 3}, R"("m_removeGrassOnceBurnt": true, "m_maxGrassDetails": true)");
    // Layer 0 already has grass from the terrain; the other two are filled by hand so that an
    // emptied layer can be told from one that was empty before.
    manager_->terrainMaps()[1](10, 10) = 5;
    manager_->terrainMaps()[2](10, 10) = 5;
    multi.DeleteGrassOnPosition({10, 0, 10});
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_EQ(manager_->terrainMaps()[static_cast<std::size_t>(layer)](10, 10), 0);
}

TEST_F(FireGrassRemoverTest, MultiLayerReplaceLeavesBurntGrassOnly) {
    fire::FireGrassRemover& remover =
        Remover({.detailLayers = 3}, R"("m_maxGrassDetails": true, "m_burntGrassDetailIndex": 1)");
    auto& maps = manager_->terrainMaps();
    maps[2](10, 10) = 7;  // grass in layers 0 and 2
    maps[2](4, 4) = 7;
    remover.DeleteGrassOnPosition({10, 0, 10});
    EXPECT_EQ(maps[0](10, 10), 0);
    // The burnt layer gets a single 1, however much grass the other layers lost at this cell.
    EXPECT_EQ(maps[1](10, 10), 1);
    EXPECT_EQ(maps[2](10, 10), 0);
    EXPECT_EQ(maps[2](4, 4), 7);
}

TEST_F(FireGrassRemoverTest, ASquareBeyondTheEdgeIsClampedToIt) {
    fire::FireGrassRemover& remover = Remover({.textureLayers = 3}, "");
    const engine::AlphaMap before = manager_->terrainAlpha();
    // The bounds of -6 to -4 both clamp to 0, so the square shrinks to the corner cell: its grass
    // goes, and no cell lies strictly between two equal bounds.
    remover.DeleteGrassOnPosition({-5, 0, -5});
    EXPECT_EQ(manager_->terrainMap()(0, 0), 0);
    EXPECT_EQ(manager_->terrainMap()(0, 1), 3);
    EXPECT_EQ(manager_->terrainMap()(1, 0), 3);
    EXPECT_EQ(manager_->terrainAlpha(), before) << "the clamped square has no inside";

    // Here 39 to 41 clamps to 31, the last index of a map 32 cells wide.
    remover.DeleteGrassOnPosition({40, 0, 40});
    EXPECT_EQ(manager_->terrainMap()(31, 31), 0);
    EXPECT_EQ(manager_->terrainMap()(30, 31), 3);
}

TEST_F(FireGrassRemoverTest, ScorchLandsOnTheWeightCellOfTheDetailCell) {
    // Ten detail cells per weight cell and per world unit.
    fire::FireGrassRemover& remover = Remover(
        {.size = 32, .alphaResolution = 32, .detailResolution = 320, .textureLayers = 3}, "");
    // Dividing by ten detail cells per weight cell takes column 37.5 to 3 and row 12.5 to 1. Using
    // detail indices directly would land outside the 32 by 32 weights.
    remover.DeleteGrassOnPosition({3.75f, 0, 1.25f});  // detail column 37.5, row 12.5
    EXPECT_EQ(Weight(1, 3, 2), 1.0f);
    EXPECT_EQ(Weight(1, 3, 0), 0.0f);
    int scorched = 0;
    // This counts full weights in any layer, not just scorch. Each of the 1024 weight cells should
    // have one, so scorch added without clearing the old layer would raise the total.
    for (float w : manager_->terrainAlpha().values())
        scorched += w == 1.0f;
    EXPECT_EQ(scorched, 32 * 32) << "one weight cell changed layer, the others kept theirs";
}

TEST_F(FireGrassRemoverTest, WithoutAScorchRecordLayerZeroIsPainted) {
    fire::FireGrassRemover& remover = Remover({.textureLayers = 2}, "", false);
    // The cell is moved to layer 1 first; on the usual ground, already layer 0, painting layer 0
    // would leave nothing to see.
    manager_->terrainAlpha()(10, 10, 0) = 0;
    manager_->terrainAlpha()(10, 10, 1) = 1;
    remover.DeleteGrassOnPosition({10, 0, 10});
    EXPECT_EQ(remover.scorchmarkTexture(), 0);
    EXPECT_EQ(Weight(10, 10, 0), 1.0f);
    EXPECT_EQ(Weight(10, 10, 1), 0.0f);
}

TEST_F(FireGrassRemoverTest, ACellCornerScorchesOnlyItsOwnWeightCell) {
    // Grid cells stand on whole detail cells: the square's bounds are whole too, and only the
    // middle of its three columns and rows is strictly inside.
    fire::FireGrassRemover& remover = Remover({.textureLayers = 3}, "");
    // The bounds are 9 to 11 and 19 to 21. Cells on a bound lose their grass, giving 3 * 3 = 9,
    // but are not inside it, so only row 20, column 10 is scorched.
    remover.DeleteGrassOnPosition({10, 0, 20});
    int scorched = 0, grassless = 0;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            scorched += Weight(r, c, 2) == 1.0f;
            grassless += manager_->terrainMap()(r, c) == 0;
        }
    }
    EXPECT_EQ(scorched, 1);
    EXPECT_EQ(Weight(20, 10, 2), 1.0f);
    EXPECT_EQ(grassless, 9);
}
