#pragma once
// FireWorld: the fire tests' fixture. Terrains with hand-made maps, a fire manager set up from
// template text (so every setting, also those without a property, can be given), grids placed
// as an igniter places them, and the content's flame template.
#include <string>
#include <vector>

#include "TestWorld.h"
#include "fire/FireGrid.h"
#include "fire/FireManager.h"
#include "platform/terrain/Terrain.h"

struct TerrainSpec {
    float size = 32;
    int alphaResolution = 32;
    int detailResolution = 32;
    int textureLayers = 2;
    int detailLayers = 2;
    engine::Vector3 position{0, 0, 0};
    /// Height above the terrain's base at terrain-local (x, z); flat when empty.
    std::function<float(float x, float z)> height = {};
    /// Density of every cell of detail layer 0.
    int grass = 3;
};

class FireWorld : public TestWorld {
protected:
    FireWorld();
    explicit FireWorld(engine::ApplicationOptions options);

    /// A terrain named "Terrain" whose layer 0 covers everything.
    engine::Terrain& MakeTerrain(const TerrainSpec& setup = {});
    /// A manager tagged "Fire" on a child of `terrain` (nullptr: a root object) with the given
    /// extra settings (a JSON object's members, e.g. "\"m_cellSize\": 2"), and
    /// `textures` (a JSON list) or one flammable record per texture layer.
    fire::FireManager& MakeManager(engine::Terrain* terrain, const std::string& settings = "",
                                   const std::string& textures = "",
                                   const std::string& tag = "Fire");
    /// A grid as an igniter makes it: "FireGrid" with a FireGrid and a FireGrassRemover.
    fire::FireGrid& MakeGrid(engine::Vector3 position, int width, int height,
                             bool withFlames = true);
    /// The content's flame template.
    engine::Ref<engine::GameObject> Flames();

    /// Paints texel (row, column) of the terrain's weights fully with one layer.
    static void Paint(engine::Terrain& terrain, int row, int column, int layer);
    /// One flammable record per layer: fuel 1.5, hit points 1.5, speed 20.
    static std::string UniformTextures(int layers, bool lastIsScorch = false);
};
