#pragma once
// FireManager: the fire simulation's component on a terrain (tagged "Fire"). It carries every
// tunable setting, keeps working copies of the terrain's grass layers and texture weights that
// the grass remover edits, writes them back to the terrain every so often while grids burn, and
// restores the untouched originals at application quit.
#include <string_view>
#include <vector>

#include "FireTerrainTexture.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/terrain/AlphaMap.h"
#include "platform/terrain/DetailMap.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/WindZone.h"

namespace fire {

class FireManager final : public engine::ComponentOf<FireManager> {
public:
    static constexpr std::string_view kTypeName = "FireManager";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Corrects the settings (logging what it corrects), finds the terrain and copies its maps.
    void Awake() override;
    /// Counts time while grids are active and starts a terrain update when due.
    void Update() override;
    /// Writes the original maps back to the terrain.
    void OnApplicationQuit() override;

    // Settings (read/write ones store what they get, unchecked).
    engine::WindZone* windzone() const { return m_windZone.get(); }
    void setWindzone(engine::WindZone* zone) { m_windZone = zone; }
    int preAllocatedFireIndexSize() const { return m_preAllocatedFireIndexSize; }
    void setPreAllocatedFireIndexSize(int size) { m_preAllocatedFireIndexSize = size; }
    float airTemperature() const { return m_airTemperature; }
    void setAirTemperature(float value) { m_airTemperature = value; }
    float groundMoisture() const { return m_groundMoisture; }
    void setGroundMoisture(float value) { m_groundMoisture = value; }
    float cellSize() const { return m_cellSize; }
    void setCellSize(float value) { m_cellSize = value; }
    const std::vector<engine::Vector2>& cellFireSpawnPositions() const {
        return m_cellFireSpawnPositions;
    }
    float combustionRate() const { return m_combustionRate; }
    float nodeCombustionRate() const { return m_nodeCombustionRate; }
    float propagationBias() const { return m_propagationBias; }
    void setPropagationBias(float value) { m_propagationBias = value; }
    float propagationHillBias() const { return m_propagationHillBias; }
    void setPropagationHillBias(float value) { m_propagationHillBias = value; }
    float propagationWindBias() const { return m_propagationWindBias; }
    void setPropagationWindBias(float value) { m_propagationWindBias = value; }
    float maxHillPropagationDistance() const { return m_maxHillPropagationDistance; }
    void setMaxHillPropagationDistance(float value) { m_maxHillPropagationDistance = value; }
    float visualExtinguishThreshold() const { return m_visualExtinguishThreshold; }
    void setVisualExtinguishThreshold(float value) { m_visualExtinguishThreshold = value; }
    bool daytime() const { return m_dayTime; }
    void setDaytime(bool value) { m_dayTime = value; }
    const std::vector<FireTerrainTexture>& terrainTextures() const { return m_terrainTextures; }
    int burntGrassTextureIndex() const { return m_burntGrassTextureIndex; }
    bool detailedSimulation() const { return m_detailedSimulation; }
    /// For tools and demos that switch the variant after the scene is loaded (grids read it
    /// when they start).
    void setDetailedSimulation(bool value) { m_detailedSimulation = value; }
    bool removeGrassOnceBurnt() const { return m_removeGrassOnceBurnt; }
    bool staggeredGridConstruction() const { return m_staggeredGridConstruction; }
    bool maxGrassDetails() const { return m_maxGrassDetails; }
    int burntGrassDetailIndex() const { return m_burntGrassDetailIndex; }

    // Working state, filled on creation.
    /// The terrain found on this object or its nearest ancestor; nullptr if none.
    engine::Terrain* terrain() const { return m_terrain.get(); }
    /// Detail columns and rows (not the terrain's world size).
    int terrainWidth() const { return m_terrainDetailWidth; }
    int terrainHeight() const { return m_terrainDetailHeight; }
    int alphaWidth() const { return m_terrainAlphaWidth; }
    int alphaHeight() const { return m_terrainAlphaHeight; }
    /// Detail cells per world unit: world (x, z) times this is detail (column, row).
    float terrainDetailSize() const { return m_terrainDetailSize; }
    /// Single-layer mode: the living grass (detail layer 0) and the burnt grass (layer 1).
    engine::DetailMap& terrainMap() { return m_terrainMap; }
    void setTerrainMap(engine::DetailMap map) { m_terrainMap = std::move(map); }
    engine::DetailMap& terrainReplacementMap() { return m_terrainReplaceMap; }
    void setTerrainReplacementMap(engine::DetailMap map) { m_terrainReplaceMap = std::move(map); }
    /// Multi-layer mode: every detail layer, in layer order.
    std::vector<engine::DetailMap>& terrainMaps() { return m_terrainMaps; }
    void setTerrainMaps(std::vector<engine::DetailMap> maps) { m_terrainMaps = std::move(maps); }
    /// The texture weights, [row, column, layer].
    engine::AlphaMap& terrainAlpha() { return m_terrainTexture; }
    void setTerrainAlpha(engine::AlphaMap map) { m_terrainTexture = std::move(map); }
    /// A working copy changed since the last terrain update.
    bool dirty() const { return m_dirty; }
    void setDirty(bool value) { m_dirty = value; }

    /// A grid started building / a counted grid was destroyed.
    void AddActiveFireGrid() { ++m_activeFireGrids; }
    void RemoveActiveFireGrid() { --m_activeFireGrids; }
    int activeFireGrids() const { return m_activeFireGrids; }

    /// Makes (does not start) the routine that writes the working copies to the terrain, one
    /// layer per frame, then clears the dirty flag.
    engine::Routine CoTerrainUpdate();

private:
    void ReadTerrainMaps();

    // Settings, in editor order.
    engine::Ref<engine::WindZone> m_windZone;
    int m_preAllocatedFireIndexSize = 65;
    float m_airTemperature = 0;
    float m_groundMoisture = 0;
    float m_cellSize = 1;
    std::vector<engine::Vector2> m_cellFireSpawnPositions;
    float m_combustionRate = 5;
    float m_nodeCombustionRate = 5;
    float m_propagationBias = 0.4f;
    float m_propagationHillBias = 1;
    float m_propagationWindBias = 0.99f;
    float m_maxHillPropagationDistance = 0.6f;
    float m_visualExtinguishThreshold = 0.2f;
    bool m_dayTime = true;
    std::vector<FireTerrainTexture> m_terrainTextures;
    int m_burntGrassTextureIndex = 0;
    bool m_detailedSimulation = false;
    bool m_removeGrassOnceBurnt = false;
    bool m_replaceGroundTextureOnceBurnt = true;
    float m_terrainUpdateTime = 1;
    bool m_staggeredGridConstruction = true;
    bool m_maxGrassDetails = false;
    int m_burntGrassDetailIndex = 1;

    // Working state.
    engine::Ref<engine::Terrain> m_terrain;
    int m_terrainDetailWidth = 0;
    int m_terrainDetailHeight = 0;
    int m_terrainAlphaWidth = 0;
    int m_terrainAlphaHeight = 0;
    float m_terrainDetailSize = 0;
    engine::DetailMap m_terrainMap;
    engine::DetailMap m_terrainMapOriginal;
    engine::DetailMap m_terrainReplaceMap;
    engine::DetailMap m_terrainReplaceMapOriginal;
    std::vector<engine::DetailMap> m_terrainMaps;
    std::vector<engine::DetailMap> m_terrainMapsOriginal;
    engine::AlphaMap m_terrainTexture;
    engine::AlphaMap m_terrainTextureOriginal;
    bool m_dirty = false;
    float m_terrainUpdateTimer = 0;
    int m_activeFireGrids = 0;
};

}  // namespace fire
