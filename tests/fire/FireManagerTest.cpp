// FireManager: settings corrected on creation with their log lines, the map copies, the
// throttled write-back to the terrain and the restore at quit.
#include <gtest/gtest.h>

#include "FireWorld.h"
#include "fire/FireManager.h"

using engine::LogLevel;

namespace {

// Each test builds a terrain and a fire manager over it, then checks what creation logged and
// copied or what later reaches the terrain data. The manager edits working copies of the grass and
// texture maps; marking them dirty while a grid is active lets a timed routine write them back,
// one map per frame. Write counters on the terrain data show when each write happens, so the tests
// step frames in exact amounts. Quitting puts the original maps back.
class FireManagerTest : public FireWorld {};

struct Correction {
    const char* settings;
    // A pointer to a const getter lets one loop check different settings; only getters that return
    // float fit the table.
    float (fire::FireManager::*read)() const;
    float expected;
    const char* logLine;  // nullptr: corrected (or passed) silently
};

}  // namespace

TEST_F(FireManagerTest, SettingsAreCorrectedOnCreation) {
    // Each row sets one value out of range or just inside it. For example, a propagation bias of 5
    // is cut to 1 with a log line, while a visual threshold of 1.5 is cut to 1 silently, and a
    // bias of 0.4 passes unchanged.
    const Correction cases[] = {
        {R"("m_propagationBias": 0)", &fire::FireManager::propagationBias, 0.0000001f,
         "Capping propagationBias to 0.0000001f, as it's to smaller or zero"},
        {R"("m_propagationBias": 5)", &fire::FireManager::propagationBias, 1.0f,
         "Capping propagationBias to 1.0f, as it's too large"},
        {R"("m_propagationBias": 0.4)", &fire::FireManager::propagationBias, 0.4f, nullptr},
        {R"("m_propagationHillBias": 0.5)", &fire::FireManager::propagationHillBias, 1.0f,
         "Capping propagationHillBias to 1.0f, as it's too small"},
        {R"("m_maxHillPropagationDistance": 0.6)", &fire::FireManager::maxHillPropagationDistance,
         1.0f, nullptr},
        {R"("m_cellSize": 2, "m_maxHillPropagationDistance": 3)",
         &fire::FireManager::maxHillPropagationDistance, 3.0f, nullptr},
        {R"("m_visualExtinguishThreshold": 1.5)", &fire::FireManager::visualExtinguishThreshold,
         1.0f, nullptr},
        {R"("m_visualExtinguishThreshold": -0.5)", &fire::FireManager::visualExtinguishThreshold,
         0.0f, nullptr},
        {R"("m_combustionRate": 0.25)", &fire::FireManager::combustionRate, 1.0f, nullptr},
    };
    engine::Terrain& terrain = MakeTerrain();
    for (const Correction& c : cases) {
        // Without clearing, the lines of the managers built for earlier rows would be counted
        // again.
        log().Clear();
        const fire::FireManager& manager = MakeManager(&terrain, c.settings);
        EXPECT_FLOAT_EQ((manager.*c.read)(), c.expected) << c.settings;
        // Counting by the shared prefix also catches a correction of some other setting; together
        // with the full text below it proves that the expected line is the only one.
        EXPECT_EQ(log().Count(LogLevel::Info, "Capping"), c.logLine != nullptr ? 1 : 0)
            << c.settings;
        if (c.logLine != nullptr) {
            EXPECT_EQ(log().Count(LogLevel::Info, c.logLine), 1) << c.settings;
        }
        EXPECT_EQ(log().Count(LogLevel::Error), 0) << c.settings;
    }
}

TEST_F(FireManagerTest, SpawnPositionsDefaultToTheCellsMiddle) {
    engine::Terrain& terrain = MakeTerrain();
    const fire::FireManager& plain = MakeManager(&terrain);
    ASSERT_EQ(plain.cellFireSpawnPositions().size(), 1u);
    EXPECT_EQ(plain.cellFireSpawnPositions()[0], engine::Vector2(0.5f, 0.5f));
    const fire::FireManager& given =
        MakeManager(&terrain, R"("m_cellFireSpawnPositions": [[0.25, 0.25], [0.75, 0.75]])");
    // A given list replaces the default middle position instead of adding to it, hence two entries
    // and not three.
    ASSERT_EQ(given.cellFireSpawnPositions().size(), 2u);
    EXPECT_EQ(given.cellFireSpawnPositions()[1], engine::Vector2(0.75f, 0.75f));
}

TEST_F(FireManagerTest, CopiesTheTerrainsMapsAndSizes) {
    // The detail resolution differs from the size and the alpha resolution on purpose, so that
    // mixing them up would show in the checks.
    engine::Terrain& terrain =
        MakeTerrain({.size = 32, .alphaResolution = 32, .detailResolution = 64, .grass = 5});
    const fire::FireManager& manager = MakeManager(&terrain);
    // The cast gives access to the editable maps; MakeManager hands out a mutable manager, so the
    // object itself is not const.
    fire::FireManager& m = const_cast<fire::FireManager&>(manager);
    EXPECT_EQ(manager.terrain(), &terrain);
    // Width and height count detail cells, not world units: 64 for a terrain of size 32.
    EXPECT_EQ(manager.terrainWidth(), 64);
    EXPECT_EQ(manager.terrainHeight(), 64);
    EXPECT_EQ(manager.alphaWidth(), 32);
    EXPECT_EQ(manager.alphaHeight(), 32);
    // Detail cells per world unit: 64 / 32 = 2.
    EXPECT_FLOAT_EQ(manager.terrainDetailSize(), 2.0f);
    EXPECT_EQ(m.terrainMap(), terrain.terrainData().GetDetailLayer(0, 0, 64, 64, 0));
    // The map of burnt grass starts out blank, at the same resolution as the living grass.
    EXPECT_EQ(m.terrainReplacementMap(), engine::DetailMap(64, 64));
    EXPECT_EQ(m.terrainAlpha(), terrain.terrainData().alphamap());
    // Editing the working copy leaves the terrain alone.
    m.terrainMap()(3, 4) = 0;
    EXPECT_EQ((*terrain.terrainData().detailLayer(0))(3, 4), 5);
}

TEST_F(FireManagerTest, ReportsAMissingTerrainAndKeepsNoMaps) {
    const fire::FireManager& manager = MakeManager(nullptr);
    EXPECT_EQ(
        log().Count(LogLevel::Error,
                    "Terrain not found! A Fire Manager should be a child of a Terrain GameObject."),
        1);
    EXPECT_EQ(manager.terrain(), nullptr);
    // Creation ends at the missing terrain, so the sizes stay zero and not even the default spawn
    // position is filled in.
    EXPECT_EQ(manager.terrainWidth(), 0);
    EXPECT_TRUE(manager.cellFireSpawnPositions().empty());
    // Drops the creation error, so that the check below sees only what quitting logs.
    log().Clear();
    app().Quit();
    EXPECT_TRUE(log().lines().empty()) << "at quit without a terrain nothing is written or logged";
}

TEST_F(FireManagerTest, ANonSquareTerrainStopsCreationAfterTheMaps) {
    engine::Terrain& terrain = MakeTerrain();
    // This is a copy, so the new size reaches the terrain only through SetTerrainData, which has
    // to come before the manager is created.
    engine::TerrainData data = terrain.terrainData();
    data.setSize({500, 20, 400});
    terrain.SetTerrainData(data);
    const fire::FireManager& manager = MakeManager(&terrain);
    EXPECT_EQ(log().Count(LogLevel::Info, "X and Y size of terrain have to be the same."), 1);
    // The maps are copied before the size check and the rest is set after it. That is why the
    // width is already 32 while the detail size is still 0 and the spawn positions are empty.
    EXPECT_EQ(manager.terrainWidth(), 32);
    EXPECT_FALSE(const_cast<fire::FireManager&>(manager).terrainAlpha().empty());
    EXPECT_FLOAT_EQ(manager.terrainDetailSize(), 0.0f);
    EXPECT_TRUE(manager.cellFireSpawnPositions().empty());
}

TEST_F(FireManagerTest, ReportsTextureRecordsThatDoNotMatchTheLayers) {
    // Three texture layers on the terrain against two records in the manager.
    engine::Terrain& terrain = MakeTerrain({.textureLayers = 3});
    const fire::FireManager& manager = MakeManager(&terrain, "", UniformTextures(2));
    EXPECT_EQ(log().Count(LogLevel::Error,
                          "A different number of Terrain Textures are set in Fire Manager compared "
                          "with the Terrain."),
              1);
    // Unlike a terrain that is not square, this mismatch does not end creation: the detail size is
    // still worked out, 32 / 32 = 1.
    EXPECT_FLOAT_EQ(manager.terrainDetailSize(), 1.0f) << "creation goes on";
}

TEST_F(FireManagerTest, MultiLayerModeCopiesEveryLayerAndChecksTheBurntIndex) {
    engine::Terrain& terrain = MakeTerrain({.detailLayers = 3});
    // Three layers have the indices 0 to 2, so 3 is the first value out of range and falls back to
    // 0.
    fire::FireManager& manager =
        MakeManager(&terrain, R"("m_maxGrassDetails": true, "m_burntGrassDetailIndex": 3)");
    EXPECT_EQ(log().Count(LogLevel::Info,
                          "Burnt Grass Texture Index is higher/lower then the number of grass "
                          "texture details set, "
                          "setting to 0"),
              1);
    EXPECT_EQ(manager.burntGrassDetailIndex(), 0);
    ASSERT_EQ(manager.terrainMaps().size(), 3u);
    // Layer 0 holds grass and layer 2 none, so the differing values show that the copies keep the
    // order of the layers.
    EXPECT_EQ(manager.terrainMaps()[0](0, 0), 3);
    EXPECT_EQ(manager.terrainMaps()[2](0, 0), 0);
    EXPECT_TRUE(manager.terrainMap().empty()) << "multi-layer mode keeps only the lists";

    log().Clear();
    // 2 is the last valid index and must pass without a log line.
    MakeManager(&terrain, R"("m_maxGrassDetails": true, "m_burntGrassDetailIndex": 2)");
    EXPECT_EQ(log().Count(LogLevel::Info, "Burnt Grass"), 0);
}

TEST_F(FireManagerTest, WritesBackOnlyWhileAGridIsActiveAndSomethingChanged) {
    engine::Terrain& terrain = MakeTerrain();
    fire::FireManager& manager = MakeManager(&terrain, R"("m_terrainUpdateTime": 1)");
    const engine::TerrainData& data = terrain.terrainData();
    // Building the terrain may already have counted writes, so the checks compare against these
    // starting values.
    const auto detailWrites = data.detailWriteCount();
    const auto alphaWrites = data.alphamapWriteCount();

    // The edit and the dirty flag are in place before any grid is active, which leaves the missing
    // grid as the only reason for no write.
    manager.terrainMap()(1, 1) = 0;
    manager.setDirty(true);
    StepSeconds(2);
    EXPECT_EQ(data.detailWriteCount(), detailWrites) << "no active grid: the timer does not move";

    manager.AddActiveFireGrid();
    // Steps of 0.25 are exact in binary, so four of them add up to exactly 1 and the frame of the
    // first write can be predicted.
    Step(3, 0.25f);  // three quarters of a second: not yet
    EXPECT_EQ(data.detailWriteCount(), detailWrites);
    Step(1, 0.25f);  // the second is reached: the routine writes layer 0 at once
    EXPECT_EQ(data.detailWriteCount(), detailWrites + 1);
    EXPECT_EQ((*data.detailLayer(0))(1, 1), 0);
    // The flag stays set until the whole routine is over, not just until the first map is written.
    EXPECT_TRUE(manager.dirty());
    Step(1, 0.25f);  // then the burnt-grass layer
    EXPECT_EQ(data.detailWriteCount(), detailWrites + 2);
    EXPECT_EQ(data.alphamapWriteCount(), alphaWrites);
    Step(1, 0.25f);  // then the texture weights
    EXPECT_EQ(data.alphamapWriteCount(), alphaWrites + 1);
    EXPECT_TRUE(manager.dirty());
    Step(1, 0.25f);  // and the routine ends
    EXPECT_FALSE(manager.dirty());
    // Three seconds is well past the interval of one second, so only the cleared flag holds back
    // another write.
    StepSeconds(3);
    EXPECT_EQ(data.detailWriteCount(), detailWrites + 2) << "nothing changed: nothing written";
}

TEST_F(FireManagerTest, RemoveModeWritesOnlyTheLivingGrass) {
    engine::Terrain& terrain = MakeTerrain();
    fire::FireManager& manager = MakeManager(
        &terrain, R"("m_removeGrassOnceBurnt": true, "m_replaceGroundTextureOnceBurnt": false)");
    const engine::TerrainData& data = terrain.terrainData();
    const auto detailWrites = data.detailWriteCount();
    const auto alphaWrites = data.alphamapWriteCount();
    manager.AddActiveFireGrid();
    manager.setDirty(true);
    // Changes a working weight, so that a stray write during play, or a restore from the working
    // copy at quit, would be noticed.
    manager.terrainAlpha()(0, 0, 1) = 1;
    Step(4, 0.25f);
    // Only layer 0 is written: with burnt grass removed there is no burnt layer to follow it.
    EXPECT_EQ(data.detailWriteCount(), detailWrites + 1);
    Step(1);
    EXPECT_FALSE(manager.dirty()) << "one write, one frame";
    EXPECT_EQ(data.detailWriteCount(), detailWrites + 1);
    EXPECT_EQ(data.alphamapWriteCount(), alphaWrites) << "weights are never written during play";

    log().Clear();
    app().Quit();
    EXPECT_EQ(data.alphamapWriteCount(), alphaWrites + 1) << "but at quit the originals go back";
    // The weight is back at its original 0 and not the 1 set above, so quitting restores from a
    // separate copy.
    EXPECT_EQ(data.alphamap()(0, 0, 1), 0.0f);
    EXPECT_EQ(log().Count(LogLevel::Info, "Restoring map original data"), 1);
}

TEST_F(FireManagerTest, MultiLayerUpdateWritesTheBurntLayerAfterEveryLayer) {
    engine::Terrain& terrain = MakeTerrain({.detailLayers = 3});
    fire::FireManager& manager = MakeManager(
        &terrain,
        R"("m_maxGrassDetails": true, "m_burntGrassDetailIndex": 1, "m_terrainUpdateTime": 3)");
    const engine::TerrainData& data = terrain.terrainData();
    const auto detailWrites = data.detailWriteCount();
    manager.AddActiveFireGrid();
    manager.setDirty(true);
    // Layer 1 is also the burnt layer here, so this edit stands for grass that has burnt.
    manager.terrainMaps()[1](2, 2) = 1;
    int frames = 0;
    // Runs up to the first write, which falls in the frame where the timer is reached: 3 s / 0.25
    // s = 12 frames.
    while (data.detailWriteCount() == detailWrites && frames < 100) {
        Step(1, 0.25f);
        ++frames;
    }
    ASSERT_EQ(frames, 12) << "three seconds of frames";
    // Starts at 1 because the frame that ended the loop above already did the routine's first
    // write.
    int routineFrames = 1;
    while (manager.dirty() && routineFrames < 20) {
        Step(1, 0.25f);
        ++routineFrames;
    }
    // Three layers, each followed by the burnt layer, then the weights: seven writes over seven
    // frames, and the flag clears in the eighth.
    EXPECT_EQ(data.detailWriteCount(), detailWrites + 6);
    EXPECT_EQ(routineFrames, 8);
    EXPECT_EQ((*data.detailLayer(1))(2, 2), 1);
}

TEST_F(FireManagerTest, QuitRestoresTheOriginalMaps) {
    engine::Terrain& terrain = MakeTerrain();
    // Both maps are copied by value before the manager exists, so nothing done later can alter
    // what the restore is compared with.
    const engine::DetailMap grass = *terrain.terrainData().detailLayer(0);
    const engine::AlphaMap weights = terrain.terrainData().alphamap();
    // With an interval of 0 the routine starts in the first frame, and four frames cover the two
    // grass layers, the weights and the end.
    fire::FireManager& manager = MakeManager(&terrain, R"("m_terrainUpdateTime": 0)");
    manager.AddActiveFireGrid();
    // Imitates one burnt cell: the grass moves from the living to the burnt map and the ground
    // weight from texture 0 to texture 1, still summing to 1.
    manager.terrainMap()(5, 5) = 0;
    manager.terrainReplacementMap()(5, 5) = 1;
    manager.terrainAlpha()(5, 5, 0) = 0;
    manager.terrainAlpha()(5, 5, 1) = 1;
    manager.setDirty(true);
    Step(4);
    // Without this proof that the terrain was changed, the checks after quitting would pass even
    // if nothing were restored.
    ASSERT_EQ((*terrain.terrainData().detailLayer(1))(5, 5), 1) << "the burn reached the terrain";
    ASSERT_EQ(terrain.terrainData().alphamap()(5, 5, 1), 1.0f);

    app().Quit();
    EXPECT_EQ(*terrain.terrainData().detailLayer(0), grass);
    EXPECT_EQ(*terrain.terrainData().detailLayer(1), engine::DetailMap(32, 32));
    EXPECT_EQ(terrain.terrainData().alphamap(), weights);
    EXPECT_EQ(log().Count(LogLevel::Info, "Restoring map original data"), 1);
}
