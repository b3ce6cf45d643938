// FireGrid construction: the manager lookup, the location check, the fuel lookup, cell
// placement and names, the immediate and staged builds.
#include <gtest/gtest.h>

#include <cmath>

#include "FireWorld.h"
#include "fire/FireCell.h"
#include "fire/FireGrassRemover.h"
#include "platform/engine/Transform.h"

using engine::LogLevel;

namespace {

// Builds grids on small terrains and inspects the cells they produce. Open makes the terrain and
// the manager, MakeGrid places a grid, and the first Step runs its start-up, which finds the
// manager, copies its settings, judges the ground and places the cells. Because start-up reads the
// manager and the painted weights, tests arrange those before that Step. Several tests skip Open
// to use their own terrain, then query the grid directly.
class FireGridBuildTest : public FireWorld {
protected:
    /// A 256-unit terrain (weights 1:1 with world units) and a manager building at once.
    void Open(engine::Vector3 terrainPosition = {0, 0, 0}, const std::string& settings = "") {
        terrain_ = &MakeTerrain({.size = 256,
                                 .alphaResolution = 256,
                                 .detailResolution = 256,
                                 .position = terrainPosition});
        // Immediate building lets one Step finish a grid. A test that passes its own settings
        // replaces this default as a whole and has to name the flag itself.
        manager_ = &MakeManager(
            terrain_, settings.empty() ? R"("m_staggeredGridConstruction": false)" : settings);
    }
    engine::Terrain* terrain_ = nullptr;
    fire::FireManager* manager_ = nullptr;
};

}  // namespace

TEST_F(FireGridBuildTest, CellsOfAnEvenGridSitAtTheirLowerCorners) {
    Open();
    // Half of 10 is 5, so the cells start at 100 - 5 = 95 in x and 200 - 5 = 195 in z. The first
    // cell index runs along x and the second along z.
    fire::FireGrid& grid = MakeGrid({100, 0, 200}, 10, 10);
    Step(1);
    ASSERT_TRUE(grid.gridCreated());
    EXPECT_EQ(grid.width(), 10);
    EXPECT_EQ(grid.height(), 10);
    EXPECT_EQ(grid.transform().childCount(), 100);
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 10; ++r) {
            const engine::Vector3 p = grid.cell(c, r)->position();
            EXPECT_FLOAT_EQ(p.x, 95.0f + static_cast<float>(c));
            EXPECT_FLOAT_EQ(p.z, 195.0f + static_cast<float>(r));
            EXPECT_NEAR(p.y, 0.001f, 1e-6f) << "the terrain's height plus 0.001";
        }
    }
    // For an even size there is no middle cell; index 10 / 2 = 5 is taken, whose lower corner is
    // exactly the grid's position.
    const fire::FireCell* centre = grid.centerCell();
    ASSERT_EQ(centre, grid.cell(5, 5));
    EXPECT_FLOAT_EQ(centre->position().x, 100.0f);
    EXPECT_FLOAT_EQ(centre->position().z, 200.0f);
    EXPECT_EQ(centre->gameObject().name(), "FireCell 55");
    // The name joins column and row, in that order, so 37 is column 3, row 7.
    EXPECT_EQ(grid.cell(3, 7)->gameObject().name(), "FireCell 37");
    EXPECT_EQ(grid.cell(3, 7)->gameObject().transform().parent(), &grid.transform());
}

TEST_F(FireGridBuildTest, AnOddGridIsCentredOnItsPosition) {
    Open();
    // The half size is 11 / 2 = 5 in whole numbers, so five cells lie on each side of the centre
    // cell and x runs from 95 to 105.
    fire::FireGrid& grid = MakeGrid({100, 0, 200}, 11, 11);
    Step(1);
    ASSERT_TRUE(grid.gridCreated());
    EXPECT_FLOAT_EQ(grid.cell(0, 0)->position().x, 95.0f);
    EXPECT_FLOAT_EQ(grid.cell(10, 10)->position().z, 205.0f);
    EXPECT_FLOAT_EQ(grid.centerCell()->position().x, 100.0f);
    EXPECT_FLOAT_EQ(grid.centerCell()->position().z, 200.0f);
}

TEST_F(FireGridBuildTest, ATerrainsPositionShiftsCellsAcrossTheAxes) {
    Open({300, 0, 100});
    fire::FireGrid& grid = MakeGrid({100, 0, 200}, 10, 10);
    Step(1);
    ASSERT_TRUE(grid.gridCreated());
    // The terrain's z is added to x and its x to z.
    EXPECT_FLOAT_EQ(grid.cell(0, 0)->position().x, 195.0f);
    EXPECT_FLOAT_EQ(grid.cell(0, 0)->position().z, 495.0f);
    EXPECT_EQ(grid.origin(), engine::Vector3(300, 0, 100));
}

TEST_F(FireGridBuildTest, CellsFollowTheGroundAndGetTheirFuel) {
    // The slopes differ in x and z, so a height sampled with the axes swapped would not match.
    terrain_ = &MakeTerrain({.height = [](float x, float z) { return 0.25f * x + 0.5f * z; }});
    manager_ =
        &MakeManager(terrain_, R"("m_staggeredGridConstruction": false, "m_propagationBias": 0.4)");
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 8, 8);
    Step(1);
    ASSERT_TRUE(grid.gridCreated());
    const fire::FireCell* cell = grid.cell(1, 2);  // at (13, 14)
    // 3.25 + 7 + 0.001 = 10.251; the small lift is added on top of the sampled ground.
    EXPECT_NEAR(cell->position().y, 0.25f * 13 + 0.5f * 14 + 0.001f, 1e-4f);
    EXPECT_FLOAT_EQ(cell->HP(), 1.5f);
    EXPECT_FLOAT_EQ(cell->fuel(), 1.5f);
    EXPECT_FLOAT_EQ(cell->extinguishThreshold(), 1.5f * 0.2f);
    EXPECT_FLOAT_EQ(cell->combustionConstant(), 5.0f);
    // Fire temperature: speed + fuel / hp, less the distance to the grid over the bias.
    const float distance = glm::distance(cell->position(), engine::Vector3(16, 0, 16));
    // The distance includes height: the cell is about 10.9 units from the grid at y = 0, which
    // costs about 27 degrees and leaves roughly -6. Fire temperatures are thus not clamped at
    // zero.
    EXPECT_NEAR(cell->fireTemperature(), 20.0f + 1.0f - distance / 0.4f, 1e-4f);
    ASSERT_NE(cell->fireBox(), nullptr);
    // Half the cell size of 1 on each axis, so the box spans one cell.
    EXPECT_EQ(cell->fireBox()->radius(), engine::Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(cell->fireBox()->terrainName(), "Terrain");
}

TEST_F(FireGridBuildTest, ACellFourUnitsAwayLosesTenDegreesAtBias04) {
    Open({0, 0, 0}, R"("m_staggeredGridConstruction": false, "m_propagationBias": 0.4)");
    fire::FireGrid& grid = MakeGrid({100, 0, 200}, 10, 10);
    Step(1);
    const fire::FireCell* cell = grid.cell(1, 5);  // (96, 200): four units west of the grid
    ASSERT_NE(cell, nullptr);
    // 4 / 0.4 = 10 degrees are lost; the cell's lift of 0.001 is far too small to matter at this
    // tolerance.
    EXPECT_NEAR(cell->fireTemperature(), 21.0f - 10.0f, 1e-3f);
}

TEST_F(FireGridBuildTest, ARequestLargerThanTheTerrainIsCut) {
    terrain_ = &MakeTerrain({.size = 30, .alphaResolution = 30, .detailResolution = 30});
    manager_ = &MakeManager(terrain_, R"("m_staggeredGridConstruction": false)");
    // Both sides ask for 45 on a terrain 30 units wide and are cut to 30, giving 900 cells.
    fire::FireGrid& grid = MakeGrid({15, 0, 15}, 45, 45);
    Step(1);
    EXPECT_EQ(grid.width(), 30);
    EXPECT_EQ(grid.height(), 30);
    EXPECT_EQ(grid.transform().childCount(), 900);
}

TEST_F(FireGridBuildTest, TheStagedBuildAddsOneColumnPerFrame) {
    Open({0, 0, 0}, R"("m_staggeredGridConstruction": true)");
    fire::FireGrid& grid = MakeGrid({100, 0, 100}, 45, 20);
    Step(1);  // the grid starts: template made, no cell yet
    EXPECT_EQ(grid.transform().childCount(), 0);
    // Finished cells have their indices after the name, so this exact name finds the template
    // alone; it has to be gone once the build is done.
    EXPECT_NE(scene().Find("FireCell"), nullptr)
        << "the cell template lives in the scene meanwhile";
    // Frame 2 adds the first column of 20 cells and frame 46 the 45th. The grid still counts as
    // unfinished after the last column, because completion takes a frame of its own.
    for (int frame = 2; frame <= 46; ++frame) {
        Step(1);
        EXPECT_EQ(grid.transform().childCount(), 20 * (frame - 1)) << "frame " << frame;
        EXPECT_FALSE(grid.gridCreated()) << "frame " << frame;
    }
    Step(1);  // the 46th frame after the first
    EXPECT_TRUE(grid.gridCreated());
    EXPECT_EQ(scene().Find("FireCell"), nullptr);
    // The grid has been counted once, not once per frame of the build.
    EXPECT_EQ(manager_->activeFireGrids(), 1);
}

TEST_F(FireGridBuildTest, AGridOnGroundThatCannotBurnRemovesItself) {
    terrain_ = &MakeTerrain();
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c)
            Paint(*terrain_, r, c, 1);
    }
    const std::string textures =
        R"([{"m_textureID": 0}, {"m_textureID": 1, "m_flammable": false}])";
    manager_ = &MakeManager(terrain_, R"("m_staggeredGridConstruction": false)", textures);
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 8, 8);
    // The reference notices the destruction, while `grid` itself must not be used after the steps
    // below.
    const engine::Ref<engine::GameObject> object(&grid.gameObject());
    Step(2);
    EXPECT_FALSE(object) << "destroyed without a message";
    // The grid that removes itself must also leave the manager's count, or that count would stay
    // too high.
    EXPECT_EQ(manager_->activeFireGrids(), 0);
    EXPECT_EQ(log().Count(LogLevel::Warning) + log().Count(LogLevel::Error), 0);
}

TEST_F(FireGridBuildTest, TheLocationCheckLetsTheLastSampleDecide) {
    // Weights 1:1 with world units, two detail cells per weight cell: the check at (10, 10)
    // visits detail cells 19..21 on both axes, that is weight cells 9, 10, 10; the last sample
    // is weight cell [10, 10].
    terrain_ = &MakeTerrain({.detailResolution = 64, .textureLayers = 3});
    const std::string textures =
        R"([{"m_textureID": 0}, {"m_textureID": 1, "m_flammable": false}, {"m_textureID": 2}])";
    Paint(*terrain_, 10, 10, 1);
    manager_ = &MakeManager(terrain_, R"("m_staggeredGridConstruction": false)", textures);
    // Built on flammable ground at (5, 5), away from the rock: a grid that starts on rock would
    // destroy itself before it could be queried. It is then moved to each place under test.
    fire::FireGrid& grid = MakeGrid({5, 0, 5}, 4, 4);
    Step(1);
    ASSERT_TRUE(grid.gridCreated());
    EXPECT_TRUE(grid.ValidIgnitionLocation());

    // Flammable ground first, then rock covering the last sample: invalid.
    grid.transform().setPosition({10, 0, 10});
    // Earlier samples at weight cell 9 found flammable ground, yet the rock at [10, 10] overrules
    // them because it is visited last.
    EXPECT_FALSE(grid.ValidIgnitionLocation());

    // Rock under the first sample only, flammable ground after it: valid.
    Paint(*terrain_, 10, 10, 0);
    Paint(*terrain_, 9, 9, 1);
    // The check reads the manager's working copy of the weights, so ground repainted after
    // start-up has to be handed over before it counts.
    manager_->setTerrainAlpha(terrain_->terrainData().alphamap());
    EXPECT_TRUE(grid.ValidIgnitionLocation());

    // Outside the weights the location is judged invalid.
    grid.transform().setPosition({40, 0, 10});
    // x = 40 lies beyond the 32 weight cells; the check has to say no rather than read past the
    // map.
    EXPECT_FALSE(grid.ValidIgnitionLocation());
}

TEST_F(FireGridBuildTest, TheFuelLookupAveragesTheLayersFoundAndResetsOnRock) {
    terrain_ = &MakeTerrain({.detailResolution = 64, .textureLayers = 3});
    // Lower and higher values are equal in each range, so the random draws for fuel and hit points
    // are fixed numbers that can be compared exactly.
    const std::string textures = R"([
        {"m_textureID": 0, "m_fuelLowerValue": 2, "m_fuelHigherValue": 2, "m_HPLowerValue": 3, "m_HPHigherValue": 3,
         "m_moisture": 0.5, "m_firePropagationSpeed": 10},
        {"m_textureID": 1, "m_fuelLowerValue": 4, "m_fuelHigherValue": 4, "m_HPLowerValue": 1, "m_HPHigherValue": 1,
         "m_firePropagationSpeed": 40},
        {"m_textureID": 2, "m_flammable": false}])";
    // Weight cell [4, 6] holds both flammable layers half and half.
    engine::AlphaMap mixed(1, 1, 3);
    mixed(0, 0, 0) = 0.5f;
    mixed(0, 0, 1) = 0.5f;
    // The arguments are column 6, then row 4, while the lookup below is asked for x 4, y 6: the
    // two use opposite orders.
    terrain_->terrainData().SetAlphamaps(6, 4, mixed);
    Paint(*terrain_, 10, 10, 2);  // rock under the last sample around (10, 10)
    manager_ = &MakeManager(
        terrain_, R"("m_staggeredGridConstruction": false, "m_groundMoisture": 0.25)", textures);
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 2, 2);
    Step(1);
    // Starting at -1 shows that the lookup writes its outputs, zeros included.
    float hp = -1, fuel = -1, moisture = -1;

    // Both layers present at [x 4, y 6]: four samples each, the last draw is layer 1's.
    EXPECT_FLOAT_EQ(grid.GetValuesFromFuelType(4, 6, hp, fuel, moisture), 25.0f);
    EXPECT_FLOAT_EQ(hp, 1.0f);
    EXPECT_FLOAT_EQ(fuel, 4.0f);
    EXPECT_FLOAT_EQ(moisture, 0.25f);

    // Plain ground: layer 0 only.
    EXPECT_FLOAT_EQ(grid.GetValuesFromFuelType(2, 2, hp, fuel, moisture), 10.0f);
    EXPECT_FLOAT_EQ(hp, 3.0f);
    // The layer's moisture of 0.5 and the ground's 0.25 add up.
    EXPECT_FLOAT_EQ(moisture, 0.75f);

    // Rock fully covering the samples around (10, 10) wipes what was found.
    EXPECT_FLOAT_EQ(grid.GetValuesFromFuelType(10, 10, hp, fuel, moisture), 0.0f);
    EXPECT_FLOAT_EQ(hp, 0.0f);
    EXPECT_FLOAT_EQ(fuel, 0.0f);

    // Outside the weights: 0 with zero outputs.
    EXPECT_FLOAT_EQ(grid.GetValuesFromFuelType(32, 3, hp, fuel, moisture), 0.0f);
    EXPECT_FLOAT_EQ(hp + fuel + moisture, 0.0f);
    EXPECT_FLOAT_EQ(grid.GetValuesFromFuelType(-1, 3, hp, fuel, moisture), 0.0f);
}

TEST_F(FireGridBuildTest, ACellOverGroundWithoutWeightsHasNoFuel) {
    terrain_ = &MakeTerrain();
    // One weight cell with no weight in either layer: no texture is found there, which must give
    // the same zeros as ground that cannot burn.
    engine::AlphaMap none(1, 1, 2);
    terrain_->terrainData().SetAlphamaps(7, 8, none);  // column 7, row 8: read as [x 8, y 7]
    manager_ = &MakeManager(terrain_, R"("m_staggeredGridConstruction": false)");
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 2, 2);
    Step(1);
    float hp = -1, fuel = -1, moisture = -1;
    EXPECT_FLOAT_EQ(grid.GetValuesFromFuelType(8, 7, hp, fuel, moisture), 0.0f);
    EXPECT_FLOAT_EQ(hp + fuel + moisture, 0.0f);
}

TEST_F(FireGridBuildTest, TheManagerIsFoundByTagOrByASearchWithAWarning) {
    Open({0, 0, 0}, "");
    // Removed at once and not at the end of a frame, so that the grid cannot find this tagged
    // manager. The member points at a destroyed object until the next line replaces it.
    scene().DestroyImmediate(manager_->gameObject());
    manager_ = &MakeManager(terrain_, R"("m_staggeredGridConstruction": false)", "", "Untagged");
    fire::FireGrid& grid = MakeGrid({100, 0, 100}, 4, 4);
    // The lookup by tag fails and warns, then the search through the scene finds the untagged
    // manager and the build goes on as usual.
    Step(1);
    EXPECT_EQ(log().Count(LogLevel::Warning, "Fire Manager does not have the tag 'Fire'."), 1);
    EXPECT_EQ(grid.fireManager(), manager_);
    EXPECT_TRUE(grid.gridCreated());
}

TEST_F(FireGridBuildTest, WithoutAManagerTheGridDoesNothing) {
    terrain_ = &MakeTerrain();
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 4, 4);
    // Three frames but one warning of each kind: the lookup belongs to start-up and is not tried
    // again in later frames.
    Step(3);
    EXPECT_EQ(log().Count(LogLevel::Warning, "Fire Manager does not have the tag 'Fire'."), 1);
    EXPECT_EQ(log().Count(LogLevel::Warning, "No FireManager found in the scene!"), 1);
    EXPECT_FALSE(grid.gridCreated());
    EXPECT_EQ(grid.transform().childCount(), 0);
}

TEST_F(FireGridBuildTest, AGridNotUnderATerrainStaysCountedAndUnbuilt) {
    Open();
    fire::FireGrid& grid = MakeGrid({100, 0, 100}, 4, 4);
    // Set before the first frame, since start-up chooses its path by it. Without an igniter the
    // grid expects a Terrain as its parent, and finding none it stops after it was counted but
    // before any cell is placed.
    grid.setUseIgniter(false);
    Step(3);
    EXPECT_EQ(log().Count(LogLevel::Error, "Not a child of a Terrain GameObject!"), 1);
    EXPECT_EQ(manager_->activeFireGrids(), 1);
    EXPECT_FALSE(grid.gridCreated());

    // Destroying it gives its count back.
    scene().Destroy(grid.gameObject());
    Step(1);
    // The count is returned on destruction even though the build did not finish, so a failed grid
    // does not occupy a place for good.
    EXPECT_EQ(manager_->activeFireGrids(), 0);
}

TEST_F(FireGridBuildTest, StartUpCopiesTheManagersSettings) {
    Open(
        {0, 0, 0},
        R"("m_staggeredGridConstruction": false, "m_propagationBias": 0.5, "m_propagationHillBias": 2,
                    "m_propagationWindBias": 0.7, "m_maxHillPropagationDistance": 3, "m_dayTime": false,
                    "m_detailedSimulation": true, "m_cellSize": 2)");
    // The four propagation settings differ from one another, so a value copied into the wrong
    // field would show.
    fire::FireGrid& grid = MakeGrid({100, 0, 100}, 4, 4);
    Step(1);
    EXPECT_FLOAT_EQ(grid.bias(), 0.5f);
    EXPECT_FLOAT_EQ(grid.hillBias(), 2.0f);
    EXPECT_FLOAT_EQ(grid.windBias(), 0.7f);
    EXPECT_FLOAT_EQ(grid.maxHillDistance(), 3.0f);
    EXPECT_FALSE(grid.day());
    // The setting is stored inverted: a detailed simulation means the fast one is off.
    EXPECT_FALSE(grid.fastSim());
    EXPECT_EQ(grid.terrianName(), "Terrain");
    // 256 detail cells over 256 weight cells give a ratio of 1.
    EXPECT_EQ(grid.DToAWidth(), 1);
    // The grid passes its cell size on to the grass remover, so the burnt square grows with the
    // cells; the spacing below follows the same 2.
    EXPECT_FLOAT_EQ(grid.gameObject().GetComponent<fire::FireGrassRemover>()->radiusValue(), 2.0f);
    EXPECT_FLOAT_EQ(grid.cell(1, 0)->position().x - grid.cell(0, 0)->position().x, 2.0f);
}
