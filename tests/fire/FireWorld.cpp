/*
 * Builds the scene that the fire tests run in, from terrain to manager to grid. Both constructors
 * register the component types first, because the manager is built from JSON text that names its
 * component by type. The terrain comes before the manager, which hangs below it and takes its
 * number of texture records from the terrain's weight layers. A grid is only set up here; the
 * tests then step the world before they look at its cells.
 */
#include "FireWorld.h"

#include "fire/FireComponents.h"
#include "fire/FireGrassRemover.h"
#include "platform/assets/Template.h"
#include "platform/engine/Transform.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/terrain/TerrainComponents.h"

namespace {

// Runs once per test, since googletest constructs a new fixture for each, so repeated registration
// has to be harmless.
void RegisterAll() {
    engine::RegisterPhysicsComponents();
    engine::RegisterParticleComponents();
    engine::RegisterTerrainComponents();
    fire::RegisterFireComponents();
}

}  // namespace

FireWorld::FireWorld() {
    RegisterAll();
}

FireWorld::FireWorld(engine::ApplicationOptions options) : TestWorld(std::move(options)) {
    RegisterAll();
}

engine::Terrain& FireWorld::MakeTerrain(const TerrainSpec& setup) {
    engine::GameObject& object = Create("Terrain");
    object.SetActive(false);  // the maps below replace the generated ones before Awake
    object.transform().setPosition(setup.position);
    engine::Terrain& terrain = object.AddComponent<engine::Terrain>();
    engine::TerrainData data;
    data.setSize({setup.size, 20, setup.size});
    // One sample per unit plus the closing edge: size 32 gives 33 samples, so `height` is called
    // with whole units from 0 to 32.
    const int samples = static_cast<int>(setup.size) + 1;
    std::vector<float> heights(static_cast<std::size_t>(samples * samples), 0.0f);
    // Calling an empty std::function would throw; without one the heights stay at zero.
    if (setup.height) {
        for (int z = 0; z < samples; ++z) {
            for (int x = 0; x < samples; ++x) {
                // Samples are stored row by row along z: with 33 samples, (x 16, z 2) lands at 2 *
                // 33 + 16 = 82.
                heights[static_cast<std::size_t>(z * samples + x)] =
                    setup.height(static_cast<float>(x), static_cast<float>(z));
            }
        }
    }
    data.SetHeights(samples, heights);
    std::vector<engine::TerrainLayer> layers;
    for (int i = 0; i < setup.textureLayers; ++i)
        layers.push_back({"Layer" + std::to_string(i), {}});
    data.SetAlphamapLayout(setup.alphaResolution, layers);
    std::vector<engine::DetailPrototype> details;
    for (int i = 0; i < setup.detailLayers; ++i)
        details.push_back({"Detail" + std::to_string(i), {}});
    data.SetDetailLayout(setup.detailResolution, details);
    // Without detail layers there is no layer 0 to fill with grass.
    if (setup.detailLayers > 0) {
        data.SetDetailLayer(
            0, 0, 0,
            engine::DetailMap(setup.detailResolution, setup.detailResolution, setup.grass));
    }
    terrain.SetTerrainData(std::move(data));
    object.SetActive(true);
    return terrain;
}

std::string FireWorld::UniformTextures(int layers, bool lastIsScorch) {
    std::string out = "[";
    for (int i = 0; i < layers; ++i) {
        const bool scorch = lastIsScorch && i == layers - 1;
        if (i > 0)
            out += ",";
        // Lower and upper bounds are equal, so fuel and hit points come out as 1.5 whatever is
        // drawn between them. The texture ID follows the index, which ties record i to terrain
        // layer i.
        out += R"({"m_textureID": )" + std::to_string(i) +
               R"(, "m_flammable": true, "m_isGroundBurnTexture": )" + (scorch ? "true" : "false") +
               R"(, "m_fuelLowerValue": 1.5, "m_fuelHigherValue": 1.5, "m_HPLowerValue": 1.5,
                   "m_HPHigherValue": 1.5, "m_moisture": 0, "m_firePropagationSpeed": 20})";
    }
    return out + "]";
}

fire::FireManager& FireWorld::MakeManager(engine::Terrain* terrain, const std::string& settings,
                                          const std::string& textures, const std::string& tag) {
    // Without a terrain, two records are written, matching the default layer count of TerrainSpec.
    const int layers = terrain != nullptr ? terrain->terrainData().alphamapLayers() : 2;
    std::string fields =
        "\"m_terrainTextures\": " + (textures.empty() ? UniformTextures(layers) : textures);
    // The comma is added only when there are settings, which keeps the JSON well formed.
    if (!settings.empty())
        fields += ", " + settings;
    const std::string text = R"({"name": "FireManager", "tag": ")" + tag +
                             R"(", "components": [{"type": "FireManager", )" + fields + "}]}";
    const auto built = engine::BuildFromJsonText(
        scene(), text, "FireWorld", terrain != nullptr ? &terrain->transform() : nullptr);
    // A failed EXPECT does not stop the test; if nothing was built, `at(0)` below throws instead
    // of reading past the end.
    EXPECT_EQ(built.size(), 1u);
    return *built.at(0)->GetComponent<fire::FireManager>();
}

fire::FireGrid& FireWorld::MakeGrid(engine::Vector3 position, int width, int height,
                                    bool withFlames) {
    engine::GameObject& object = Create("FireGrid");
    fire::FireGrid& grid = object.AddComponent<fire::FireGrid>();
    object.AddComponent<fire::FireGrassRemover>();
    // Without flames the grid gets an empty reference, which spares tests that need no fire from
    // loading the template.
    grid.IgniterUpdate(withFlames ? Flames() : engine::Ref<engine::GameObject>(), position, width,
                       height);
    return grid;
}

engine::Ref<engine::GameObject> FireWorld::Flames() {
    return engine::Ref<engine::GameObject>(resources().Load<engine::GameObject>("Fire/CellFire"));
}

void FireWorld::Paint(engine::Terrain& terrain, int row, int column, int layer) {
    // A single texel with a weight for every layer, of which only `layer` is set to 1; `layer`
    // must therefore be below the terrain's layer count.
    engine::AlphaMap texel(1, 1, terrain.terrainData().alphamapLayers());
    texel(0, 0, layer) = 1;
    // The arguments change places here: SetAlphamaps takes the column first, Paint the row.
    terrain.terrainData().SetAlphamaps(column, row, texel);
}
