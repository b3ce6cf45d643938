#pragma once
// Terrain: a height-field ground on its scene object, whose position is the terrain's corner.
// It owns its TerrainData (generated from `generator` when first needed, or set by code) and
// gives it to a HeightfieldCollider on the same object, so rays and bodies meet the ground.
#include <memory>
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "TerrainData.h"
#include "TerrainGenerator.h"

namespace engine {

class Terrain final : public ComponentOf<Terrain> {
public:
    static constexpr std::string_view kTypeName = "Terrain";
    Terrain();
    ~Terrain() override;

    /// The settings the maps are generated from (scene files set these).
    TerrainGeneratorSettings generator;

    void Fields(FieldVisitor& visitor) override;
    /// Builds the maps if none were set and attaches the heightfield collider.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The maps, generated from `generator` on first use.
    TerrainData& terrainData();
    const TerrainData& terrainData() const;
    /// Replaces the maps (tests, tools) and hands the new heights to the collider.
    void SetTerrainData(TerrainData data);
    /// Replaces the heights and updates the collider; edit heights only through here.
    void SetHeights(int resolution, std::vector<float> heights);

    /// World position of the terrain's corner (its object's position).
    Vector3 GetPosition() const;
    /// Ground height under a world position, relative to the terrain's base (its position's y);
    /// positions beyond the edges take the edge's height.
    float SampleHeight(const Vector3& worldPosition) const;

    /// The first enabled terrain (in enable order) of the current application's scene, or
    /// nullptr. Cheap: enabled terrains are kept in a list, not searched for.
    static Terrain* activeTerrain();

private:
    void AttachCollider();
    mutable std::unique_ptr<TerrainData> data_;
};

}  // namespace engine
