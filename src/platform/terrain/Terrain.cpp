/*
 * Ties the terrain's maps to its scene object: the maps are built lazily from the generator
 * settings, and the heightfield collider is pointed at their heights. Waking builds the maps and
 * attaches the collider; later replacements of the maps or heights attach it again, because it
 * reads the height buffer in place. Sampling turns a world position into a fraction of the
 * terrain's size and leaves the interpolation to the maps.
 */
#include "Terrain.h"

#include <vector>

#include "../assets/FieldVisitor.h"
#include "../engine/Application.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "../physics/HeightfieldCollider.h"

namespace engine {

namespace {

/// Enabled terrains of every live application, in enable order (dead handles read empty).
std::vector<Ref<Terrain>>& EnabledTerrains() {
    static std::vector<Ref<Terrain>> terrains;
    return terrains;
}

}  // namespace

Terrain::Terrain() = default;
Terrain::~Terrain() = default;

void Terrain::Fields(FieldVisitor& v) {
    v.Field("generator", generator, {"how the terrain's maps are generated"});
}

void Terrain::Awake() {
    terrainData();
    AttachCollider();
}

void Terrain::OnEnable() {
    EnabledTerrains().emplace_back(this);
}

void Terrain::OnDisable() {
    // Drops handles whose terrain is gone along with this one, so the list does not gather dead
    // entries.
    std::erase_if(EnabledTerrains(),
                  [this](const Ref<Terrain>& t) { return !t || t.get() == this; });
}

TerrainData& Terrain::terrainData() {
    if (!data_)
        data_ = std::make_unique<TerrainData>(GenerateTerrainData(generator));
    return *data_;
}

const TerrainData& Terrain::terrainData() const {
    if (!data_)
        data_ = std::make_unique<TerrainData>(GenerateTerrainData(generator));
    return *data_;
}

void Terrain::SetTerrainData(TerrainData data) {
    if (data_) {
        *data_ = std::move(data);
    } else {
        data_ = std::make_unique<TerrainData>(std::move(data));
    }
    // The new maps bring their own height buffer, so the collider must be pointed at it at once;
    // before waking this can wait, as Awake attaches it.
    if (awoken())
        AttachCollider();
}

void Terrain::SetHeights(int resolution, std::vector<float> heights) {
    terrainData().SetHeights(resolution, std::move(heights));
    if (awoken())
        AttachCollider();
}

Vector3 Terrain::GetPosition() const {
    return transform().position();
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
    const TerrainData& data = terrainData();
    const Vector3 local = worldPosition - GetPosition();
    const Vector3 size = data.size();
    // A corner at x 10 and a width of 128 put world x 42 at 32 / 128 = 0.25. A zero extent reads
    // the near edge instead of dividing by 0.
    const float nx = size.x > 0 ? local.x / size.x : 0.0f;
    const float nz = size.z > 0 ? local.z / size.z : 0.0f;
    return data.GetInterpolatedHeight(nx, nz);
}

Terrain* Terrain::activeTerrain() {
    if (!Application::HasCurrent())
        return nullptr;
    return Application::Current().scene().FindObjectOfType<Terrain>();
}

void Terrain::AttachCollider() {
    // The collider reads the heights in place; they live in data_, which keeps its address.
    HeightfieldCollider* collider = gameObject().GetComponent<HeightfieldCollider>();
    if (collider == nullptr)
        collider = &gameObject().AddComponent<HeightfieldCollider>();
    const TerrainData& data = terrainData();
    const int res = data.heightmapResolution();
    // Fewer than two samples per side make no cell, and the spacing below would divide by 0 or
    // less.
    if (res < 2) {
        collider->SetHeights({}, 0, 0, Vector3(1, 1, 1));
        return;
    }
    const Vector3 size = data.size();
    const float cells = static_cast<float>(res - 1);
    // Heights are already in world units, so y keeps scale 1; 129 samples over 128 units lie 1
    // unit apart.
    collider->SetHeights(data.heights(), res, res, Vector3(size.x / cells, 1, size.z / cells));
}

}  // namespace engine
