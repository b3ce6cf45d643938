/*
 * Holds the fire settings and stands between edits to grass or ground textures and the terrain
 * itself. Awake corrects settings, finds the terrain and takes two sets of its maps: working
 * copies open to edits through the accessors, and originals kept for the end. While at least one
 * grid is counted as active, Update starts a routine that sends the working copies to the terrain
 * once they are marked dirty and the interval has passed. Quitting writes the originals back.
 * m_maxGrassDetails decides throughout whether grass lives in one pair of maps, for layers 0 and
 * 1, or in a list with one map per layer.
 */
#include "FireManager.h"

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/WindZone.h"

namespace fire {

// Values pass through here unchecked. Awake corrects some of them afterwards, so a range rule for
// a new setting belongs there.
void FireManager::Fields(engine::FieldVisitor& v) {
    v.Field("m_windZone", m_windZone, {"The Windzone to be used for the simulation."});
    v.Field("m_preAllocatedFireIndexSize", m_preAllocatedFireIndexSize,
            {"Size of the index array used to keep track of active fires in a FireGrid, if goes "
             "over array will "
             "increase.",
             "entries"});
    v.Field("m_airTemperature", m_airTemperature,
            {"Air temperature in the scene, the higher the value fuels heat up quicker.", "heat"});
    v.Field(
        "m_groundMoisture", m_groundMoisture,
        {"The amount of ground moisture in the scene, higher the value the slower cells heat up.",
         "heat"});
    v.Field("m_cellSize", m_cellSize, {"Size of the cell.", "world units"});
    v.Field("m_cellFireSpawnPositions", m_cellFireSpawnPositions,
            {"Relative position of fire spawning in the cell (0 -> 1). If left empty default value "
             "is 0.5 on X and "
             "Y."});
    v.Field("m_combustionRate", m_combustionRate,
            {"How fast fuel is used in the combustion step within FireCell's, higher the value the "
             "faster fuels are "
             "used up.",
             "fuel per second"});
    v.Field("m_nodeCombustionRate", m_nodeCombustionRate,
            {"How fast fuel is used in the combustion step with FireNode's, higher the value the "
             "faster fuels are "
             "used up.",
             "fuel per second"});
    v.Field("m_propagationBias", m_propagationBias,
            {"Smaller the value the more random/less uniformed the propagation."});
    v.Field("m_propagationHillBias", m_propagationHillBias,
            {"Larger the value the faster propagation is up/down hills"});
    v.Field("m_propagationWindBias", m_propagationWindBias,
            {"Larger the value the faster fire can propagate into the wind, Windzone force can "
             "also affect this."});
    v.Field("m_maxHillPropagationDistance", m_maxHillPropagationDistance,
            {"The largest height distance fire can propagate on terrain. Stops fire propagating up "
             "large cliffs.",
             "world units"});
    v.Field("m_visualExtinguishThreshold", m_visualExtinguishThreshold,
            {"At what point the extinguish particle systems should be active, is a percentage (0 "
             "-> 1). Doesn't "
             "affect simulation, only visuals.",
             "fraction"});
    v.Field("m_dayTime", m_dayTime, {"True for day."});
    v.Field("m_terrainTextures", m_terrainTextures,
            {"The textured used on the terrain are fuels, can set fuel values for each texture."});
    v.Field("m_burntGrassTextureIndex", m_burntGrassTextureIndex,
            {"The index of the terrain grass texture to replace grass with once burnt, this is "
             "used only if 'Remove "
             "Grass Once Burnt' is disabled."});
    v.Field("m_detailedSimulation", m_detailedSimulation,
            {"Enable detailed fire propagation simulation, this may have a small impact on "
             "performance!"});
    v.Field("m_removeGrassOnceBurnt", m_removeGrassOnceBurnt,
            {"Removes grass in a lit fire cell."});
    v.Field("m_replaceGroundTextureOnceBurnt", m_replaceGroundTextureOnceBurnt,
            {"Replaced ground textures with scorch marks, this may have a small impact on "
             "performance!"});
    v.Field("m_terrainUpdateTime", m_terrainUpdateTime,
            {"The about of time taken before the next terrain update.", "seconds"});
    v.Field(
        "m_staggeredGridConstruction", m_staggeredGridConstruction,
        {"Fire Grid's are constructed over several frames, good when using larger sized grids."});
    v.Field("m_maxGrassDetails", m_maxGrassDetails,
            {"Use as many terrain grass texture details as possible, this may have an impact on "
             "performance!"});
    v.Field("m_burntGrassDetailIndex", m_burntGrassDetailIndex,
            {"Which index of the grass detail texture is the burnt grass, only used if 'Max Grass "
             "Details' is "
             "enabled."});
}

// The settings are corrected before the terrain is looked up, so they are in range even when the
// lookup fails and the rest of the setup is skipped.
void FireManager::Awake() {
    // The height limit is never left below one cell: with a cell size of 1, the default of 0.6 is
    // raised to 1.
    if (m_maxHillPropagationDistance < m_cellSize)
        m_maxHillPropagationDistance = m_cellSize;
    // This is a fraction of a node's starting fuel, so it is held within 0 to 1; 1.5 becomes 1 and
    // -0.2 becomes 0.
    if (m_visualExtinguishThreshold > 1) {
        m_visualExtinguishThreshold = 1;
    } else if (m_visualExtinguishThreshold < 0) {
        m_visualExtinguishThreshold = 0;
    }
    // The floor applies to the cell rate alone and is not logged; FireNode takes its own rate as
    // it was set.
    if (m_combustionRate < 1)
        m_combustionRate = 1;
    // The bias ends up between 0.0000001 and 1, so it is strictly positive: 0 is raised to the
    // lower bound and 3 is cut to 1.
    if (m_propagationBias < 0.0000001f) {
        m_propagationBias = 0.0000001f;
        engine::Log::Info("Capping propagationBias to 0.0000001f, as it's to smaller or zero");
    }
    if (m_propagationBias > 1) {
        m_propagationBias = 1;
        engine::Log::Info("Capping propagationBias to 1.0f, as it's too large");
    }
    if (m_propagationHillBias < 1) {
        m_propagationHillBias = 1;
        engine::Log::Info("Capping propagationHillBias to 1.0f, as it's too small");
    }

    engine::Terrain* terrain = gameObject().GetComponentInParent<engine::Terrain>();
    if (terrain == nullptr) {
        engine::Log::Error(
            "Terrain not found! A Fire Manager should be a child of a Terrain GameObject.");
        return;
    }
    // ReadTerrainMaps uses m_terrain without a null check, so the reference has to be stored
    // before the call.
    m_terrain = terrain;
    ReadTerrainMaps();

    const engine::TerrainData& data = terrain->terrainData();
    const engine::Vector3 size = data.size();
    // A single detail scale, derived from x, serves both ground axes, so the two sides must be
    // equal.
    if (size.x != size.z) {
        engine::Log::Info("X and Y size of terrain have to be the same.");
        return;
    }
    // A mismatch is reported but does not stop the setup, so an index that is valid for the
    // terrain's layers may lie outside m_terrainTextures, and the reverse.
    if (data.alphamapLayers() != static_cast<int>(m_terrainTextures.size())) {
        engine::Log::Error(
            "A different number of Terrain Textures are set in Fire Manager compared with the "
            "Terrain.");
    }
    // A detail resolution of 512 on a terrain 256 units wide gives 2, which puts world x = 10 at
    // detail column 20. The cast keeps the fraction when the sizes do not divide evenly.
    m_terrainDetailSize = static_cast<float>(data.detailResolution()) / size.x;
    if (m_cellFireSpawnPositions.empty())
        m_cellFireSpawnPositions = {engine::Vector2(0.5f, 0.5f)};
}

// Needs m_terrain to be set. It fills only the grass maps of the current mode, so the maps of the
// other mode stay empty, while the texture weights are read in both modes.
void FireManager::ReadTerrainMaps() {
    const engine::TerrainData& data = m_terrain->terrainData();
    m_terrainDetailWidth = data.detailWidth();
    m_terrainDetailHeight = data.detailHeight();
    m_terrainAlphaWidth = data.alphamapWidth();
    m_terrainAlphaHeight = data.alphamapHeight();
    const int layers = data.detailLayerCount();
    if (m_maxGrassDetails) {
        // Valid indices run from 0 to layers - 1: with three layers, both 3 and -1 become 0. With
        // no layers the index is also 0 while the map list is empty, which is why the update
        // routine compares it with the list size.
        if (m_burntGrassDetailIndex >= layers || m_burntGrassDetailIndex < 0) {
            m_burntGrassDetailIndex = 0;
            engine::Log::Info(
                "Burnt Grass Texture Index is higher/lower then the number of grass texture "
                "details set, setting to 0");
        }
        m_terrainMaps.clear();
        m_terrainMapsOriginal.clear();
        // Index i in both lists is terrain layer i; the update routine and the restore at quit
        // rely on this order.
        for (int i = 0; i < layers; ++i) {
            m_terrainMaps.push_back(
                data.GetDetailLayer(0, 0, m_terrainDetailWidth, m_terrainDetailHeight, i));
            m_terrainMapsOriginal.push_back(
                data.GetDetailLayer(0, 0, m_terrainDetailWidth, m_terrainDetailHeight, i));
        }
    } else {
        if (layers < 2) {
            // Without a burnt-grass layer the working copy still has the detail size, so the
            // grass remover stays inside it; it is never written to the terrain.
            engine::Log::Error(
                "The terrain needs two detail layers (living and burnt grass) when 'Max Grass "
                "Details' "
                "is disabled.");
        }
        // The fallback map is given height before width, the opposite order to the GetDetailLayer
        // call beside it.
        m_terrainMap =
            layers > 0 ? data.GetDetailLayer(0, 0, m_terrainDetailWidth, m_terrainDetailHeight, 0)
                       : engine::DetailMap(m_terrainDetailHeight, m_terrainDetailWidth);
        m_terrainReplaceMap =
            layers > 1 ? data.GetDetailLayer(0, 0, m_terrainDetailWidth, m_terrainDetailHeight, 1)
                       : engine::DetailMap(m_terrainDetailHeight, m_terrainDetailWidth);
        // The originals are taken here, before any edit can reach the working copies; taken later,
        // they would put burnt grass back at quit.
        m_terrainMapOriginal = m_terrainMap;
        m_terrainReplaceMapOriginal = m_terrainReplaceMap;
    }
    m_terrainTexture = data.GetAlphamaps(0, 0, m_terrainAlphaWidth, m_terrainAlphaHeight);
    m_terrainTextureOriginal = m_terrainTexture;
}

void FireManager::Update() {
    // Without active grids the timer stands still but keeps its value, so only time with a fire
    // counts towards the next update.
    if (m_activeFireGrids <= 0)
        return;
    m_terrainUpdateTimer += engine::Time::deltaTime();
    // The timer restarts only when a routine starts, so it runs past the interval while nothing is
    // dirty. With an interval of 1 second, a first edit after 3 quiet seconds is sent at the next
    // Update instead of waiting another second.
    if (m_dirty && m_terrainUpdateTimer >= m_terrainUpdateTime) {
        StartRoutine(CoTerrainUpdate());
        m_terrainUpdateTimer = 0;
    }
}

// A frame passes after each write, so one routine never makes two writes in the same frame. In
// single-layer mode with both optional writes on, that is layer 0, layer 1 and the texture weights
// over three frames. The terrain can disappear during a wait, so the reference is tested again
// before each write.
engine::Routine FireManager::CoTerrainUpdate() {
    // Each write sends the working copy as it is at that moment; edits between writes of one
    // routine reach the terrain with the next routine.
    if (!m_maxGrassDetails) {
        if (engine::Terrain* terrain = m_terrain.get())
            terrain->terrainData().SetDetailLayer(0, 0, 0, m_terrainMap);
        co_await engine::NextFrame{};
        // Layer 1 holds the burnt grass, so it needs sending only when burnt grass replaces living
        // grass instead of being removed.
        if (!m_removeGrassOnceBurnt) {
            if (engine::Terrain* terrain = m_terrain.get()) {
                terrain->terrainData().SetDetailLayer(0, 0, 1, m_terrainReplaceMap);
            }
            co_await engine::NextFrame{};
        }
    } else {
        for (int i = 0; m_terrain && i < m_terrain->terrainData().detailLayerCount(); ++i) {
            // The layer count comes from the terrain as it is now, while the list was filled in
            // Awake or by setTerrainMaps, so their lengths can differ.
            if (static_cast<std::size_t>(i) < m_terrainMaps.size()) {
                m_terrain->terrainData().SetDetailLayer(0, 0, i,
                                                        m_terrainMaps[static_cast<std::size_t>(i)]);
            }
            co_await engine::NextFrame{};
            // The burnt layer is sent again after each layer, so burnt grass added during the
            // routine shows before the loop ends. Three layers make six writes over six frames.
            if (!m_removeGrassOnceBurnt) {
                const auto burnt = static_cast<std::size_t>(m_burntGrassDetailIndex);
                if (m_terrain && burnt < m_terrainMaps.size()) {
                    m_terrain->terrainData().SetDetailLayer(0, 0, m_burntGrassDetailIndex,
                                                            m_terrainMaps[burnt]);
                }
                co_await engine::NextFrame{};
            }
        }
    }
    if (m_replaceGroundTextureOnceBurnt) {
        if (engine::Terrain* terrain = m_terrain.get())
            terrain->terrainData().SetAlphamaps(0, 0, m_terrainTexture);
        co_await engine::NextFrame{};
    }
    m_dirty = false;
}

void FireManager::OnApplicationQuit() {
    engine::Terrain* terrain = m_terrain.get();
    // The reference is stored just before the maps are read, so past this check the originals have
    // been filled.
    if (terrain == nullptr)
        return;
    engine::TerrainData& data = terrain->terrainData();
    if (m_maxGrassDetails) {
        // The loop follows the saved list, not the terrain's present layer count, so exactly the
        // layers read in Awake are written back.
        for (std::size_t i = 0; i < m_terrainMapsOriginal.size(); ++i) {
            data.SetDetailLayer(0, 0, static_cast<int>(i), m_terrainMapsOriginal[i]);
        }
    } else {
        data.SetDetailLayer(0, 0, 0, m_terrainMapOriginal);
        data.SetDetailLayer(0, 0, 1, m_terrainReplaceMapOriginal);
    }
    data.SetAlphamaps(0, 0, m_terrainTextureOriginal);
    engine::Log::Info("Restoring map original data");
}

}  // namespace fire
