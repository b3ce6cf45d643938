// FireGrid propagation: the alternating alight-cell index, slope classes, the plain, fast and
// detailed rules with their wind and slope factors, the grid's self-removal, and a golden hash
// of a burning grid that guards determinism.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "FireWorld.h"
#include "fire/AlightCellIndex.h"
#include "fire/FireCell.h"
#include "platform/engine/Transform.h"
#include "platform/terrain/WindZone.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class FirePropagationTest : public FireWorld {
protected:
    /// A flat 32-unit terrain with uniform fuel (hit points 1.5, fuel 1.5, speed 20) and a manager
    /// that builds at once with the given extra settings.
    fire::FireManager& Open(const std::string& settings = "",
                            std::function<float(float, float)> height = {}) {
        terrain_ = &MakeTerrain({.height = std::move(height)});
        std::string all = R"("m_staggeredGridConstruction": false)";
        if (!settings.empty())
            all += ", " + settings;
        return MakeManager(terrain_, all);
    }
    engine::WindZone& Wind(float yawDegrees, float strength = 1) {
        engine::WindZone& wind = CreateWith<engine::WindZone>("Wind");
        wind.transform().setEulerAngles({0, yawDegrees, 0});
        wind.windMain = strength;
        return wind;
    }
    /// The fire temperature a cell gets from set-up on the uniform fuel: speed 20 + fuel 1.5 / hit
    /// points 1.5, less the distance to the grid over the bias.
    static float BaseTemperature(const fire::FireCell& cell, const fire::FireGrid& grid) {
        return 21.0f - glm::distance(cell.position(), grid.transform().position()) / grid.bias();
    }
    engine::Terrain* terrain_ = nullptr;
};

}  // namespace

TEST(AlightCellIndexTest, ARefreshTogglesEveryCellWithAFireProcess) {
    // 3 columns by 5 rows: key = column * 5 + row.
    std::vector<std::uint8_t> process(15, 0);
    process[3] = 1;  // (0, 3)
    process[5] = 1;  // (1, 0)
    fire::AlightCellIndex index(4);
    index.Refresh(process, 5);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.entries()[0].key, 3);
    EXPECT_EQ(index.entries()[0].cell, engine::Vector2(0, 3));
    EXPECT_EQ(index.entries()[1].key, 5);
    EXPECT_EQ(index.entries()[1].cell, engine::Vector2(1, 0));

    // Indexed keys drop out even while their process goes on; new ones come in.
    process[14] = 1;
    index.Refresh(process, 5);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index.entries()[0].key, 14);
    index.Refresh(process, 5);
    EXPECT_EQ(index.size(), 2u);
    EXPECT_TRUE(index.contains(3));
    EXPECT_TRUE(index.contains(5));
    process[3] = 0;
    index.Refresh(process, 5);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index.entries()[0].key, 14);
}

TEST(AlightCellIndexTest, KeepsItsKeysSortedAndUnique) {
    fire::AlightCellIndex index;
    EXPECT_TRUE(index.insert(9, {1, 4}));
    EXPECT_TRUE(index.insert(2, {0, 2}));
    EXPECT_FALSE(index.insert(9, {1, 4}));
    EXPECT_TRUE(index.insert(5, {1, 0}));
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index.entries()[0].key, 2);
    EXPECT_EQ(index.entries()[2].key, 9);
    EXPECT_TRUE(index.erase(5));
    EXPECT_FALSE(index.erase(5));
    EXPECT_FALSE(index.contains(5));
}

TEST_F(FirePropagationTest, SlopeClassesBlockOnlyWhenBothDistanceAndHeightReachTheLimit) {
    struct Case {
        float maxHill;
        float rise;  // target height above the origin, one unit away
        int expected;
    };
    const Case cases[] = {
        {1, 0.0f, fire::kSlopeLevel},   {1, 0.5f, fire::kSlopeLevel},
        {1, 1.2f, fire::kSlopeBlocked}, {1, -1.0f, fire::kSlopeBlocked},
        {2, 0.5f, fire::kSlopeUphill},  {2, -0.5f, fire::kSlopeDownhill},
        {2, 0.0f, fire::kSlopeLevel},   {2, 2.5f, fire::kSlopeBlocked},
    };
    Open();
    for (const Case& c : cases) {
        log().Clear();
        fire::FireManager& manager = *scene().FindObjectOfType<fire::FireManager>();
        manager.setMaxHillPropagationDistance(c.maxHill);
        fire::FireGrid& grid = MakeGrid({16, 0, 16}, 3, 3, false);
        Step(1);
        const engine::Vector3 origin(10, 1, 10);
        EXPECT_EQ(grid.PropagatingOnSlope(origin, origin + engine::Vector3(1, c.rise, 0)),
                  c.expected)
            << "max " << c.maxHill << " rise " << c.rise;
        scene().DestroyImmediate(grid.gameObject());
    }
}

TEST_F(FirePropagationTest, WindValuesFollowTheWindsStrength) {
    Open(R"("m_propagationBias": 0.4, "m_propagationHillBias": 1, "m_propagationWindBias": 0.99)");
    scene().FindObjectOfType<fire::FireManager>()->setWindzone(&Wind(0, 1));
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 3, 3, false);
    Step(1);
    EXPECT_FLOAT_EQ(grid.ComputeHeadWind(), 0.99f);
    EXPECT_FLOAT_EQ(grid.ComputeHeadWindBias(), 1.99f);
    EXPECT_FLOAT_EQ(grid.ComputeUpSlopeBias(), 1.4f);
    EXPECT_FLOAT_EQ(grid.ComputeDownSlopeBias(), 0.6f);
    // The strength is read at each use; the head-wind bias never drops below 1.
    scene().FindObjectOfType<engine::WindZone>()->windMain = 0;
    EXPECT_FLOAT_EQ(grid.ComputeHeadWind(), 0.0f);
    EXPECT_FLOAT_EQ(grid.ComputeHeadWindBias(), 1.0f);
}

TEST_F(FirePropagationTest, TheCentreCellBurnsAndHeatsItsNeighboursInTheFirstStep) {
    Open();
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 5, 5);
    Step(1);
    ASSERT_TRUE(grid.gridCreated());
    fire::FireCell& centre = *grid.centerCell();
    EXPECT_TRUE(centre.isAlight());
    EXPECT_FLOAT_EQ(centre.fuel(), 1.5f - 5.0f * kDt);
    EXPECT_EQ(grid.fireCellsLit(), 1);
    for (auto [c, r] : {std::pair{3, 2}, {2, 3}, {1, 2}, {2, 1}}) {
        const fire::FireCell& n = *grid.cell(c, r);
        EXPECT_TRUE(n.fireProcessHappening());
        EXPECT_FLOAT_EQ(n.ignitionTemperature(), 1.5f - n.fireTemperature() * kDt);
    }
    EXPECT_FALSE(grid.cell(1, 1)->fireProcessHappening()) << "diagonal cells are not neighbours";
    EXPECT_FALSE(grid.cell(3, 3)->fireInCell());
}

TEST_F(FirePropagationTest, ACellBurningAloneIsIndexedEveryOtherFrameAndItsGridGoes) {
    // The centre stands two units above its neighbours: with the limit 1 every step is blocked.
    Open(R"("m_maxHillPropagationDistance": 1)",
         [](float x, float z) { return x == 16 && z == 16 ? 2.0f : 0.0f; });
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 3, 3);
    const engine::Ref<engine::GameObject> object(&grid.gameObject());
    std::vector<int> lit;
    for (int frame = 1; frame <= 6; ++frame) {
        Step(1);
        lit.push_back(grid.fireCellsLit());
    }
    EXPECT_EQ(lit, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_FALSE(grid.cell(0, 1)->fireInCell()) << "blocked neighbours are never heated";
    // The first empty refresh (frame 2) schedules the removal two seconds later: frame 122.
    Step(115);
    ASSERT_TRUE(object);
    Step(1);
    EXPECT_FALSE(object);
}

TEST_F(FirePropagationTest, WithoutAWindSourceThePlainRuleRunsEvenIfDetailed) {
    Open(R"("m_detailedSimulation": true)");
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 3, 1);
    Step(9);
    for (int c : {0, 2}) {
        const fire::FireCell& n = *grid.cell(c, 0);
        EXPECT_FALSE(n.temperatureModified());
        EXPECT_FLOAT_EQ(n.fireTemperature(), BaseTemperature(n, grid));
    }
}

TEST_F(FirePropagationTest, TheFastRuleCompoundsAgainstTheWindAtEveryVisit) {
    fire::FireManager& manager = Open(R"("m_propagationWindBias": 0.99)");
    manager.setWindzone(&Wind(90));  // blowing towards +x: west is against the wind
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 3, 1);
    Step(9);  // the centre is indexed and visits its neighbours in frames 1, 3, 5, 7 and 9
    const fire::FireCell& west = *grid.cell(0, 0);
    const fire::FireCell& east = *grid.cell(2, 0);
    EXPECT_TRUE(west.temperatureModified());
    EXPECT_NEAR(west.fireTemperature(), BaseTemperature(west, grid) * std::pow(0.99f, 5.0f), 1e-4f);
    EXPECT_FALSE(east.temperatureModified());
    EXPECT_FLOAT_EQ(east.fireTemperature(), BaseTemperature(east, grid));
}

TEST_F(FirePropagationTest, TheDetailedRuleAppliesItsFactorOncePerCell) {
    // Neighbours of the centre (16, 16): east half a unit higher (uphill), west half a unit
    // lower (downhill), north and south level; the limit 2 lets every step through.
    struct Case {
        float yaw;
        bool day;
        std::optional<float> east, north, west, south;  // the factor, or none
    };
    const float W = 0.99f, WB = 1.99f, U = 1.4f, D = 0.6f, B = 0.4f;
    const Case cases[] = {
        // Blowing north-east: east and north with the wind, west and south against it.
        {45, true, std::abs(U + W), std::nullopt, std::abs(U - W), std::abs(W - B)},
        {45, false, std::abs(D + W), std::nullopt, std::abs(D - W), std::abs(W - B)},
        // Blowing south-west: east and north against the wind, west and south with it.
        {225, true, std::abs(U - WB), std::abs(W - B), std::abs(D + W), std::nullopt},
        {225, false, std::abs(D - W), std::abs(W - B), std::abs(U + W), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string settings =
            std::string(R"("m_detailedSimulation": true, "m_maxHillPropagationDistance": 2,
            "m_propagationBias": 0.4, "m_propagationHillBias": 1, "m_propagationWindBias": 0.99, "m_dayTime": )") +
            (c.day ? "true" : "false");
        fire::FireManager& manager = Open(settings, [](float x, float) { return 0.5f * (x - 16); });
        manager.setWindzone(&Wind(c.yaw));
        fire::FireGrid& grid = MakeGrid({16, 0, 16}, 3, 3);
        Step(5);  // the centre visits its neighbours three times; a factor applies once
        const std::pair<std::pair<int, int>, std::optional<float>> expected[] = {
            {{2, 1}, c.east}, {{1, 2}, c.north}, {{0, 1}, c.west}, {{1, 0}, c.south}};
        for (const auto& [at, factor] : expected) {
            const fire::FireCell& n = *grid.cell(at.first, at.second);
            EXPECT_EQ(n.temperatureModified(), factor.has_value())
                << "yaw " << c.yaw << " cell " << at.first << "," << at.second;
            EXPECT_NEAR(n.fireTemperature(), BaseTemperature(n, grid) * factor.value_or(1.0f),
                        1e-4f)
                << "yaw " << c.yaw << " day " << c.day << " cell " << at.first << "," << at.second;
        }
        for (engine::GameObject* root : scene().roots())
            scene().DestroyImmediate(*root);
    }
}

TEST_F(FirePropagationTest, ABurningGridRepeatsBitForBit) {
    // Gentle hills, two kinds of ground with random fuel, wind against part of the front.
    terrain_ = &MakeTerrain({.height = [](float x, float z) {
        return 0.6f * std::sin(x * 0.3f) + 0.4f * std::cos(z * 0.2f);
    }});
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            if ((r / 4 + c / 5) % 3 == 0)
                Paint(*terrain_, r, c, 1);
        }
    }
    const std::string textures = R"([
        {"m_textureID": 0, "m_fuelLowerValue": 1, "m_fuelHigherValue": 2, "m_HPLowerValue": 1, "m_HPHigherValue": 2,
         "m_firePropagationSpeed": 20},
        {"m_textureID": 1, "m_fuelLowerValue": 2, "m_fuelHigherValue": 3, "m_HPLowerValue": 0.5, "m_HPHigherValue": 1,
         "m_moisture": 0.2, "m_firePropagationSpeed": 35}])";
    fire::FireManager& manager = MakeManager(
        terrain_, R"("m_staggeredGridConstruction": false, "m_propagationBias": 1)", textures);
    manager.setWindzone(&Wind(30, 0.8f));
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 24, 24);
    Step(240);

    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (v >> (i * 8)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    int burnt = 0;
    for (int c = 0; c < grid.width(); ++c) {
        for (int r = 0; r < grid.height(); ++r) {
            const fire::FireCell& cell = *grid.cell(c, r);
            mix(std::bit_cast<std::uint32_t>(cell.ignitionTemperature()));
            mix(std::bit_cast<std::uint32_t>(cell.fireTemperature()));
            mix(std::bit_cast<std::uint32_t>(cell.fuel()));
            mix(static_cast<std::uint64_t>(cell.isAlight()) |
                static_cast<std::uint64_t>(cell.fireProcessHappening()) << 1 |
                static_cast<std::uint64_t>(cell.extingushed()) << 2 |
                static_cast<std::uint64_t>(cell.iginitionCounter()) << 8);
            burnt += cell.extingushed();
        }
    }
    EXPECT_GT(burnt, 50) << "the fire must have spread for the hash to mean something";
    EXPECT_EQ(hash, 16049054841988122376ull) << "golden hash of the grid after 240 frames";
}

TEST_F(FirePropagationTest, TheGridRunsItsCellsStallCounts) {
    // One row of five cells around the centre (16, 16). Cells on "slow" ground (no speed, little
    // fuel, many hit points) get a negative fire temperature: heating raises their ignition
    // temperature and they never ignite. East of the centre (17) is slow and is heated by the
    // centre in odd frames; west (15) is normal ground, catches fire and heats the slow cell 14
    // in even frames, so the index holds a stalled cell in every frame and the grid stays.
    terrain_ = &MakeTerrain();
    Paint(*terrain_, 17, 16, 1);  // the lookup reads weight cell [x, z]
    Paint(*terrain_, 14, 16, 1);
    const std::string textures = R"([
        {"m_textureID": 0, "m_fuelLowerValue": 1.5, "m_fuelHigherValue": 1.5, "m_HPLowerValue": 1.5,
         "m_HPHigherValue": 1.5, "m_firePropagationSpeed": 20},
        {"m_textureID": 1, "m_fuelLowerValue": 0.1, "m_fuelHigherValue": 0.1, "m_HPLowerValue": 10,
         "m_HPHigherValue": 10, "m_firePropagationSpeed": 0}])";
    MakeManager(terrain_, R"("m_staggeredGridConstruction": false, "m_propagationBias": 1)",
                textures);
    fire::FireGrid& grid = MakeGrid({16, 0, 16}, 5, 1);
    const engine::Ref<engine::GameObject> gridObject(&grid.gameObject());
    Step(1);
    const engine::Ref<fire::FireCell> east(grid.cell(3, 0));
    ASSERT_LT(east->fireTemperature(), 0.0f);
    ASSERT_GT(grid.cell(1, 0)->fireTemperature(), 0.0f);

    int frame = 1, lastHeated = 1;
    float ignition = east->ignitionTemperature();
    while (frame < 200) {
        Step(1);
        ++frame;
        if (east->ignitionTemperature() != ignition)
            lastHeated = frame;
        ignition = east->ignitionTemperature();
        EXPECT_EQ(east->extinguish(), false) << frame;
    }
    EXPECT_FALSE(grid.centerCell()->isAlight());
    EXPECT_GT(lastHeated, 20) << "heated while the centre burnt";
    EXPECT_LT(lastHeated, 60);
    EXPECT_EQ(east->iginitionCounter(), frame - lastHeated);
    EXPECT_FALSE(east->isAlight());

    while (frame < lastHeated + 300) {
        Step(1);
        ++frame;
    }
    EXPECT_FALSE(east->extinguish());
    Step(1);  // the 301st frame without heating
    ++frame;
    EXPECT_TRUE(east->extinguish());
    EXPECT_FALSE(east->extingushed()) << "switched off at its next grid step";
    const int nextIndexed = frame % 2 == 0 ? frame + 2 : frame + 1;  // indexed in even frames
    while (frame < nextIndexed - 1) {
        Step(1);
        ++frame;
    }
    EXPECT_FALSE(east->extingushed());
    Step(1);
    EXPECT_TRUE(east->extingushed());
    EXPECT_FALSE(east->gameObject().activeSelf());
    EXPECT_EQ(scene().FindObjectOfType<fire::FireManager>()->terrainMap()(16, 17), 0)
        << "its grass is gone";
    EXPECT_TRUE(gridObject);
}
