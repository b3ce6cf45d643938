// Terrain and WindZone components: height sampling in world space, the heightfield collider
// that physics queries meet, scene-file settings, and the wind direction.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/assets/Template.h"
#include "platform/engine/Transform.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainComponents.h"
#include "platform/terrain/WindZone.h"

namespace {

// Fixture for the terrain tests. The constructor registers the physics and terrain component
// types, so this is done before each test body runs and the scene text further down can name
// "Terrain" as a type.
class TerrainTest : public TestWorld {
protected:
    TerrainTest() {
        engine::RegisterPhysicsComponents();
        engine::RegisterTerrainComponents();
    }

    /// A 16 x 16 terrain at `position` whose height is x / 4 (a ramp along x).
    engine::Terrain& Ramp(engine::Vector3 position) {
        engine::GameObject& object = Create("Terrain");
        // The object is inactive while it is placed and filled, so its position and heights are
        // already there when it becomes active at the end.
        object.SetActive(false);
        object.transform().setPosition(position);
        engine::Terrain& terrain = object.AddComponent<engine::Terrain>();
        engine::TerrainData data;
        data.setSize({16, 10, 16});
        // Sixteen units at one sample per unit need 17 samples a side, since both edges have one.
        std::vector<float> heights(17 * 17);
        for (int z = 0; z <= 16; ++z) {
            // Rows run along x and follow each other in z. The ramp rises from 0 at x = 0 to 4 at
            // x = 16, below the vertical size of 10.
            for (int x = 0; x <= 16; ++x)
                heights[static_cast<std::size_t>(z * 17 + x)] = static_cast<float>(x) / 4;
        }
        data.SetHeights(17, heights);
        terrain.SetTerrainData(std::move(data));
        object.SetActive(true);
        return terrain;
    }
};

}  // namespace

TEST_F(TerrainTest, SampleHeightIsRelativeToTheTerrainsCorner) {
    engine::Terrain& terrain = Ramp({100, 5, -20});
    // The terrain's own height of 5 is left out of the result: 8 / 4 gives 2, not 7.
    EXPECT_FLOAT_EQ(terrain.SampleHeight({108, 0, -12}), 2.0f);   // local x 8
    EXPECT_FLOAT_EQ(terrain.SampleHeight({102, 99, -19}), 0.5f);  // y of the query is ignored
    EXPECT_FLOAT_EQ(terrain.SampleHeight({90, 0, -12}), 0.0f);    // beyond the edge: the edge
    // Local x 30 is held to the far edge at 16, so 16 / 4 = 4.
    EXPECT_FLOAT_EQ(terrain.SampleHeight({130, 0, -12}), 4.0f);
    EXPECT_EQ(engine::Terrain::activeTerrain(), &terrain);
}

TEST_F(TerrainTest, RaysMeetTheGroundWhereTheTerrainSaysItIs) {
    engine::Terrain& terrain = Ramp({100, 5, -20});
    // Ramp adds only the Terrain, so the collider must have come with it.
    ASSERT_NE(terrain.gameObject().GetComponent<engine::HeightfieldCollider>(), nullptr);
    // Two of the three lie between samples, so the collider has to interpolate as SampleHeight
    // does: local x 1.5 gives 0.375, a hit at y 5.375.
    for (float x : {101.5f, 106.0f, 113.25f}) {
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast({x, 50, -10}, {0, -1, 0}, hit)) << x;
        EXPECT_NEAR(hit.point.y, 5 + terrain.SampleHeight({x, 0, -10}), 1e-3f) << x;
        EXPECT_EQ(hit.gameObject.get(), &terrain.gameObject());
    }
}

TEST_F(TerrainTest, ScenesDescribeTerrainsByTheirGenerator) {
    const auto built = engine::BuildFromJsonText(scene(), R"({
        "name": "Terrain",
        "components": [{"type": "Terrain", "generator": {
            "seed": 9, "size": [32, 8, 32], "heightmapResolution": 33, "detailResolution": 64,
            "alphamapResolution": 32, "hillHeight": 3, "hillScale": 12,
            "layers": [{"name": "Grass"}, {"name": "Scorch", "coverage": 3}],
            "details": [{"name": "Grass", "density": 4, "growsOn": [0]}, {"name": "Burnt"}]}}]
    })",
                                                 "test");
    ASSERT_EQ(built.size(), 1u);
    // The first layer has no coverage and the second detail no density; leaving them out must not
    // log an error.
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
    const engine::TerrainData& data = built[0]->GetComponent<engine::Terrain>()->terrainData();
    EXPECT_EQ(data.size(), engine::Vector3(32, 8, 32));
    EXPECT_EQ(data.detailResolution(), 64);
    EXPECT_EQ(data.detailLayerCount(), 2);
    EXPECT_EQ(data.alphamapResolution(), 32);
    EXPECT_EQ(data.alphamapLayers(), 2);
    EXPECT_EQ(data.terrainLayers()[1].name, "Scorch");
    EXPECT_GT(data.maxHeight(), 0.0f);
}

TEST_F(TerrainTest, WindBlowsAlongItsObjectsForwardAxis) {
    engine::WindZone& wind = CreateWith<engine::WindZone>("Wind");
    EXPECT_NEAR(glm::distance(wind.direction(), engine::Vector3(0, 0, 1)), 0.0f, 1e-6f);
    // A yaw of 90 degrees turns +Z into +X.
    wind.transform().setEulerAngles({0, 90, 0});
    EXPECT_NEAR(glm::distance(wind.direction(), engine::Vector3(1, 0, 0)), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(wind.windMain, 1.0f);
}
