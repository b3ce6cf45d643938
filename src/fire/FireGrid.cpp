/*
 * Spreads a fire over a rectangle of cells whose state lives in parallel arrays, all indexed by
 * column * height + row. Start gathers settings and terrain, and the build then sizes the arrays
 * and clones one template object into every slot. Cells report back through OnCellProcessChanged
 * and OnIdleCellChanged, which feed the flag array and the queue of changed idle cells. Each
 * Update rebuilds the alight index from the flags, lets the indexed cells heat their four
 * neighbours through a rule chosen by wind and simulation mode, and finally runs the stall counts.
 * Update skips propagation until the build has set m_gridCreated.
 */
#include "FireGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "FireCell.h"
#include "FireGrassRemover.h"
#include "FireManager.h"
#include "FireManagerLookup.h"
#include "FireStatistics.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/WindZone.h"

// Why the grid runs its cells' stall counts: a grid holds up to 512 x 512 cells, and a
// per-frame call into each one (most of them idle, whose stall count only copies a value)
// would cost more than the whole fire. The grid runs FireCell::StallStep right after its own
// step, every frame, for each cell with a fire process and for each idle cell whose ignition
// temperature changed; for every other idle cell the step would reset a counter that is already
// 0 and copy a value that has not changed. The observable result is the same as if every cell
// ran its own per-frame step after the grid's.

namespace fire {

namespace {

// Rounds toward zero, so 2.9 gives 2 and -0.5 gives 0: a coordinate just below zero still passes a
// later "less than 0" test. The value must fit an int, since C++ leaves the cast undefined
// otherwise.
int TruncateToInt(float value) {
    return static_cast<int>(value);
}

// Distance from the grid position back to column or row 0, chosen so that the centre cell lands on
// the grid position for odd and even counts alike. With cell size 2, a count of 5 gives 4 and so
// does a count of 4; index 2 is the centre in both cases and sits at -4 + 2 * 2 = 0. An even grid
// therefore reaches one cell further on the low side.
float HalfExtent(int count, float cellSize) {
    if (count > 0 && count % 2 == 0)
        return static_cast<float>(count) * 0.5f * cellSize;
    if (count > 0)
        return static_cast<float>(count - 1) * 0.5f * cellSize;
    return 0;
}

}  // namespace

// These four are the values a scene supplies on the grid itself; the simulation settings are
// copied from the manager in Start and would overwrite anything set here.
void FireGrid::Fields(engine::FieldVisitor& v) {
    v.Field("m_firePrefab", m_firePrefab, {"Prefab to be used for the fire."});
    v.Field("m_widthCells", m_widthCells, {"Number of cells in the gird (width).", "cells"});
    v.Field("m_heightCells", m_heightCells, {"Number of cells in the gird (height).", "cells"});
    v.Field("m_useIgniter", m_useIgniter, {"Using a FireIgniter?"});
}

// Sets the requested size only. Start later limits it to the terrain and copies it to m_width and
// m_height, which the build and all key arithmetic use, so a call after Start would not resize the
// grid.
void FireGrid::IgniterUpdate(engine::Ref<engine::GameObject> firePrefab,
                             const engine::Vector3& position, int gridWidth, int gridHeight) {
    transform().setPosition(position);
    m_widthCells = gridWidth;
    m_heightCells = gridHeight;
    m_firePrefab = firePrefab;
}

FireManager* FireGrid::fireManager() const {
    return m_fireManager.get();
}

// Start replaces this with the manager's wind zone, so a zone set earlier is lost. Null selects
// the windless propagation step.
void FireGrid::setWindZone(engine::WindZone* zone) {
    m_windZone = zone;
}

FireCell* FireGrid::cell(int column, int row) const {
    // The row must be tested by itself and not just through the key: with height 45, row 45 of
    // column 0 has the same key as row 0 of column 1.
    if (column < 0 || row < 0 || column >= m_width || row >= m_height)
        return nullptr;
    // m_width and m_height are set before the arrays are sized, so a valid column and row can
    // still lie past the end of m_cells. During a staged build the slots of later columns exist
    // but hold empty references, which come back as nullptr.
    const auto key = static_cast<std::size_t>(Key(column, row));
    if (key >= m_cells.size())
        return nullptr;
    return m_cells[key].get();
}

FireCell* FireGrid::centerCell() const {
    return cell(TruncateToInt(static_cast<float>(m_width) * 0.5f),
                TruncateToInt(static_cast<float>(m_height) * 0.5f));
}

// Runs in a fixed order: the location check needs the ratios of step 2, the build needs the
// settings and the terrain, and the count must follow the location check so that a rejected grid
// is not reported as active. Each early return leaves m_gridCreated false, so Update does not
// propagate.
void FireGrid::Start() {
    engine::Scene& scene = gameObject().scene();

    // 1. The manager: by tag, else by a scene-wide search.
    const TaggedManagerLookup tagged = FindTaggedFireManager(scene);
    FireManager* manager = tagged.manager;
    if (!tagged.tagDefined) {
        manager = FindAnyFireManager(scene);
        engine::Log::Warning("No 'Fire' tag set, looking for Fire Manager.");
    } else if (!tagged.taggedObjectFound) {
        manager = FindAnyFireManager(scene);
        engine::Log::Warning("Fire Manager does not have the tag 'Fire'.");
    }
    if (manager == nullptr) {
        engine::Log::Warning("No FireManager found in the scene!");
        return;
    }
    m_fireManager = manager;

    // 2. Detail cells per texture-weight cell, and the neighbour directions.
    m_DToAWidth = manager->alphaWidth() != 0 ? manager->terrainWidth() / manager->alphaWidth() : 0;
    m_DToAHeight =
        manager->alphaHeight() != 0 ? manager->terrainHeight() / manager->alphaHeight() : 0;
    m_propagationDirectionNorth = engine::Vector3(0, 0, 1);
    m_propagationDirectionEast = engine::Vector3(1, 0, 0);
    m_propagationDirectionSouth = engine::Vector3(0, 0, -1);
    m_propagationDirectionWest = engine::Vector3(-1, 0, 0);

    // 3. The ground must burn. A manager without a terrain has no maps to check against; the
    // grid then fails at step 7 with its own message.
    if (manager->terrain() != nullptr && !ValidIgnitionLocation()) {
        // Returning before step 5 keeps m_counted false, so OnDestroy does not take this grid off
        // the manager's active count.
        scene.Destroy(gameObject());
        return;
    }

    // 4. Settings.
    m_windZone = manager->windzone();
    m_airTemperature = manager->airTemperature();
    m_cellSize = manager->cellSize();
    m_bias = manager->propagationBias();
    m_windBias = manager->propagationWindBias();
    m_hillBias = manager->propagationHillBias();
    m_maxHillDistance = manager->maxHillPropagationDistance();
    m_day = manager->daytime();
    m_visualThreshold = manager->visualExtinguishThreshold();
    m_combustionRateValue = manager->combustionRate();
    m_allocatedListSize = manager->preAllocatedFireIndexSize();
    m_terrianName =
        manager->terrain() != nullptr ? manager->terrain()->gameObject().name() : std::string();
    m_fastSim = !manager->detailedSimulation();
    m_gridSlowBuild = manager->staggeredGridConstruction();

    // 5. From here on the grid counts as active until destroyed.
    manager->AddActiveFireGrid();
    m_counted = true;

    // 6. The grass remover burns a square of one cell size around each burnt-out cell.
    if (FireGrassRemover* remover = gameObject().GetComponentInParent<FireGrassRemover>()) {
        remover->setRadius(m_cellSize);
    }

    // 7. The terrain.
    engine::Terrain* terrain =
        m_useIgniter ? manager->terrain() : gameObject().GetComponentInParent<engine::Terrain>();
    if (terrain == nullptr) {
        engine::Log::Error("Not a child of a Terrain GameObject!");
        return;
    }
    m_terrain = terrain;

    // 8. Origin and size, no larger than the terrain.
    m_origin = terrain->GetPosition();
    const engine::Vector3 size = terrain->terrainData().size();
    // The limit is the terrain's extent cut to whole units and compared directly with the cell
    // count, whatever the cell size: with size.z at 500.7, a request for 600 cells becomes 500.
    if (m_widthCells > TruncateToInt(size.z))
        m_widthCells = TruncateToInt(size.z);
    if (m_heightCells > TruncateToInt(size.x))
        m_heightCells = TruncateToInt(size.x);
    m_width = m_widthCells;
    m_height = m_heightCells;

    // The grid's own random stream keeps its fuel draws independent of everything else that
    // draws from engine::Random in the same frames.
    m_random =
        engine::RandomStream(static_cast<std::uint64_t>(engine::Random::Range(1, 0x7FFFFFFF)));

    // 9. Build.
    if (m_gridSlowBuild) {
        StartRoutine(BuildGridStaged());
    } else {
        BuildGrid();
    }
}

// Prepares everything PlaceCell reads, so it must run before the first cell is placed. Negative
// sizes are raised to 0 first, because converting them to size_t would ask for an enormous
// allocation.
void FireGrid::StartBuild() {
    m_alightCellIndex = AlightCellIndex(static_cast<std::size_t>(std::max(m_allocatedListSize, 0)));
    m_halfW = HalfExtent(m_width, m_cellSize);
    m_halfH = HalfExtent(m_height, m_cellSize);
    const std::size_t cells = static_cast<std::size_t>(std::max(m_width, 0)) *
                              static_cast<std::size_t>(std::max(m_height, 0));
    m_cells.assign(cells, engine::Ref<FireCell>());
    m_cellProcess.assign(cells, 0);
    m_cellPositions.assign(cells, engine::Vector3(0, 0, 0));
    // Keys queued earlier would refer to the previous contents of the arrays.
    m_idleChanged.clear();
    // Kept as a copy so that a staged build, which spans many frames, lays every column out from
    // the same point even if the grid object moves meanwhile.
    m_gridPosition = transform().position();

    // A single prepared object that PlaceCell clones for each cell. The grid owns it: FinishBuild
    // removes it, or OnDestroy does if the build was cut short.
    engine::GameObject& cellTemplate = gameObject().scene().CreateGameObject("FireCell");
    cellTemplate.AddComponent<FireCell>();
    m_cellTemplate = &cellTemplate;

    m_cellData = CellData{};
    m_cellData.threshold = m_visualThreshold;
    m_cellData.combustionValue = m_combustionRateValue;
    m_cellData.airTemperature = m_airTemperature;
    m_cellData.cellSize = m_cellSize;
    FireManager* manager = m_fireManager.get();
    // One immutable list behind a shared pointer serves the whole grid, so handing it to each cell
    // does not duplicate the positions here.
    m_spawnPositions = std::make_shared<const std::vector<engine::Vector2>>(
        manager != nullptr ? manager->cellFireSpawnPositions() : std::vector<engine::Vector2>{});
}

// Setting m_gridCreated is what lets Update start propagating, so this must follow the last
// PlaceCell; otherwise the centre cell could be looked up before it exists, and that lookup is not
// repeated.
void FireGrid::FinishBuild() {
    if (engine::GameObject* cellTemplate = m_cellTemplate.get())
        gameObject().scene().DestroyImmediate(*cellTemplate);
    m_cellTemplate.reset();
    m_gridCreated = true;
}

void FireGrid::BuildGrid() {
    StartBuild();
    for (int c = 0; c < m_width; ++c) {
        for (int r = 0; r < m_height; ++r)
            PlaceCell(c, r, m_halfW, m_halfH);
    }
    FinishBuild();
}

// Waits once after the preparation and once after each column, so a grid of 45 columns takes 46
// waits before FinishBuild. The half extents are read from members because they must stay the same
// across those waits.
engine::Routine FireGrid::BuildGridStaged() {
    StartBuild();
    co_await engine::NextFrame{};
    for (int c = 0; c < m_width; ++c) {
        for (int r = 0; r < m_height; ++r)
            PlaceCell(c, r, m_halfW, m_halfH);
        co_await engine::NextFrame{};
    }
    FinishBuild();
}

// Does nothing if the template or the terrain has gone, which can happen between the frames of a
// staged build; the slot then stays empty and the other methods skip it.
void FireGrid::PlaceCell(int column, int row, float halfW, float halfH) {
    engine::GameObject* cellTemplate = m_cellTemplate.get();
    engine::Terrain* terrain = m_terrain.get();
    if (cellTemplate == nullptr || terrain == nullptr)
        return;
    const engine::Vector3& G = m_gridPosition;
    const engine::Vector3& T = m_origin;
    // The terrain position's z is added to x and its x to z, as the lookups expect.
    const float x = G.x - halfW + m_cellSize * static_cast<float>(column) + T.z;
    const float z = G.z - halfH + m_cellSize * static_cast<float>(row) + T.x;
    // Example for x with terrain offset 0: grid position 100, 5 columns and cell size 2 give a
    // half extent of 4, so column 0 stands at 96 and column 2 at 100. The small lift keeps the
    // cell just above the sampled ground.
    const float y = terrain->SampleHeight(engine::Vector3(x, 0, z)) + 0.001f;

    engine::GameObject& object = gameObject().scene().Instantiate(
        *cellTemplate, engine::Vector3(x, y, z), engine::Quaternion(1, 0, 0, 0), &transform());
    object.setName("FireCell " + std::to_string(column * m_width + row));
    FireCell* cellComponent = object.GetComponent<FireCell>();
    const int key = Key(column, row);
    m_cells[static_cast<std::size_t>(key)] = cellComponent;
    if (cellComponent == nullptr)
        return;
    // The cell learns its grid and key before SetupCell gives it values, so changes it reports
    // from then on can be matched to its slot.
    cellComponent->SetOwner(this, key);

    float hp = 0, fuel = 0, moisture = 0;
    // Draws from m_random, whose sequence runs through all cells in placement order. Changing the
    // loop order or the number of draws changes the fuel of every later cell, even with the same
    // seed.
    const float speed =
        GetValuesFromFuelType(TruncateToInt(x), TruncateToInt(z), hp, fuel, moisture);
    CellData data = m_cellData;
    data.HP = hp;
    data.fuel = fuel;
    data.moisture = moisture;
    data.propagationSpeed = speed;
    cellComponent->SetupCell(false, m_firePrefab, data, m_terrianName, m_spawnPositions);

    // Distance falloff: far cells heat more slowly, and beyond a point never ignite. Cells do
    // not move once placed, so the slope tests read the position kept here.
    const engine::Vector3 position = cellComponent->position();
    m_cellPositions[static_cast<std::size_t>(key)] = position;
    cellComponent->setFireTemperature(cellComponent->fireTemperature() -
                                      glm::distance(position, G) / m_bias);
}

// Samples the texture weights in a small square around the grid position and returns the last
// verdict reached. Each matching sample overwrites the result, so the order of the loops and of
// the layers is part of the outcome. Without a manager or weight map, or if nothing matches, the
// answer is false.
bool FireGrid::ValidIgnitionLocation() {
    FireManager* manager = m_fireManager.get();
    if (manager == nullptr)
        return false;
    const engine::AlphaMap& weights = manager->terrainAlpha();
    const auto& records = manager->terrainTextures();
    const int alphaW = manager->alphaWidth();
    const int alphaH = manager->alphaHeight();
    if (weights.empty() || alphaW <= 0 || alphaH <= 0)
        return false;
    const int dToAW = std::max(m_DToAWidth, 1);
    const int dToAH = std::max(m_DToAHeight, 1);

    const engine::Vector3 P = transform().position();
    const float S = manager->terrainDetailSize();
    const float u = P.x * S;
    const float v = P.z * S;
    // Upper and lower bound along z, then upper and lower along x. Position (10, 20) with a detail
    // size of 1 gives 21, 19, 11 and 9; the loops below include both ends, so they visit 3 x 3
    // samples.
    float b[4] = {v + 1, v - 1, u + 1, u - 1};
    for (float& bound : b) {
        if (bound < 0)
            bound = 0;
    }
    for (float& bound : b) {
        if (bound >= static_cast<float>(alphaH) || bound > static_cast<float>(alphaW)) {
            bound = static_cast<float>(alphaH - 1);
        }
    }
    // The own position is read with x as the first and z as the second index; outside the
    // texture weights the location is judged invalid.
    const int px = TruncateToInt(P.x);
    const int pz = TruncateToInt(P.z);
    if (px < 0 || pz < 0 || px >= weights.rows() || pz >= weights.columns())
        return false;

    // A layer without a texture record is ignored, which also keeps the records index below in
    // range.
    const int layers = std::min(weights.layers(), static_cast<int>(records.size()));
    bool result = false;
    for (int i = TruncateToInt(b[3]); i <= TruncateToInt(b[2]); ++i) {
        for (int j = TruncateToInt(b[1]); j <= TruncateToInt(b[0]); ++j) {
            const int a = std::clamp(j / dToAW, 0, weights.rows() - 1);
            const int bb = std::clamp(i / dToAH, 0, weights.columns() - 1);
            for (int k = 0; k < layers; ++k) {
                const float w = weights(a, bb, k);
                // The truncation means a non-flammable layer counts against the location only at
                // full weight: 0.99 becomes 0 and falls through to the second test. That test
                // reads the weight at the grid's own position, not at the sample.
                if (TruncateToInt(w) >= 1 && !records[static_cast<std::size_t>(k)].m_flammable) {
                    result = false;
                } else if (weights(px, pz, k) > 0) {
                    result = true;
                }
            }
        }
    }
    return result;
}

// Visits the samples around (x, y) and lets each layer present at that point overwrite hit points,
// fuel and moisture, so the last match supplies them. The speed is built up as a sum instead: one
// layer of speed 2 matching at four samples gives 8 / 4 = 2. Outside the weight map all outputs
// are 0 and so is the returned speed.
float FireGrid::GetValuesFromFuelType(int x, int y, float& hp, float& fuel, float& mositure) {
    hp = fuel = mositure = 0;
    float sum = 0;
    int count = 0;
    FireManager* manager = m_fireManager.get();
    if (manager == nullptr)
        return 0;
    const engine::AlphaMap& weights = manager->terrainAlpha();
    const int alphaW = manager->alphaWidth();
    const int alphaH = manager->alphaHeight();
    if (x < 0 || x >= alphaW || y < 0 || y >= alphaH)
        return 0;
    // x and y index the weights directly as first and second index; they must fit the map.
    if (weights.empty() || x >= weights.rows() || y >= weights.columns())
        return 0;
    const auto& records = manager->terrainTextures();
    const int layers = std::min(weights.layers(), static_cast<int>(records.size()));
    const int dToAW = std::max(m_DToAWidth, 1);
    const int dToAH = std::max(m_DToAHeight, 1);
    const float groundMoisture = manager->groundMoisture();

    const float S = manager->terrainDetailSize();
    const float u = static_cast<float>(x) * S;
    const float v = static_cast<float>(y) * S;
    const float b0 = v + 1, b1 = v - 1, b2 = u + 1, b3 = u - 1;
    // The upper ends are excluded here, unlike in ValidIgnitionLocation: x = 10 with a detail size
    // of 1 visits 9 and 10. At x = 0 the loop starts at -1, and the clamp below brings the index
    // back to 0.
    for (int i = TruncateToInt(b3); i < TruncateToInt(b2); ++i) {
        for (int j = TruncateToInt(b1); j < TruncateToInt(b0); ++j) {
            const int a = std::clamp(j / dToAW, 0, std::min(alphaW, weights.rows()) - 1);
            const int b = std::clamp(i / dToAH, 0, std::min(alphaH, weights.columns()) - 1);
            for (int k = 0; k < layers; ++k) {
                const FireTerrainTexture& R = records[static_cast<std::size_t>(k)];
                if (TruncateToInt(weights(a, b, k)) >= 1 && !R.m_flammable) {
                    hp = fuel = mositure = sum = 0;
                } else if (weights(x, y, k) > 0) {
                    hp = R.CellHP(m_random);
                    fuel = R.CellFuel(m_random);
                    mositure = groundMoisture + R.m_moisture;
                    sum += R.propagationSpeed();
                    count += 1;
                }
            }
        }
    }
    return count != 0 ? sum / static_cast<float>(count) : 0.0f;
}

engine::Vector3 FireGrid::GetWorldPosition(const engine::Vector2& gridPosition) const {
    return engine::Vector3(m_origin.z + gridPosition.x, m_origin.y, m_origin.x + gridPosition.y);
}

// The axes are swapped, z supplying the first component: with cell size 2, world x = 6 and z = 10
// give (5, 3).
engine::Vector2 FireGrid::GetGridPosition(const engine::Vector3& worldPosition) const {
    return engine::Vector2(worldPosition.z / m_cellSize, worldPosition.x / m_cellSize);
}

void FireGrid::Update() {
    if (m_fireManager && m_gridCreated) {
        if (!m_centerCellIgnited) {
            if (FireCell* centre = centerCell()) {
                // The ignition temperature is lowered before HeatsUp so that this call already
                // works with 0.
                centre->setIgnitionTemperature(0);
                centre->HeatsUp();
            }
            // Set even when there is no centre cell, so the lookup happens once and a grid of size
            // 0 goes straight on to an empty step and its removal.
            m_centerCellIgnited = true;
        }
        engine::WindZone* wind = m_windZone.get();
        if (wind == nullptr) {
            Propagation();
        } else if (m_fastSim) {
            FastPropagation(wind->direction());
        } else {
            Propagation(wind->direction());
        }
        if (m_fireCellsLit == 0)
            ScheduleDestruction();
    }
    // Outside the condition above because cells placed by a staged build queue changes before the
    // grid is finished, and after propagation so that this frame's heating is included.
    RunStallCounts();
}

// Within the maximum distance the height difference alone decides the class. Beyond it, the fire
// is blocked if the height difference also reaches that maximum, and is otherwise treated as
// level. With a maximum of 5, a target 3 across and 2 up (distance about 3.6) is uphill, one 4
// across and 4 up (about 5.7) is level, and one 6 up is blocked.
int FireGrid::PropagatingOnSlope(const engine::Vector3& fireOrigin,
                                 const engine::Vector3& fireTarget) const {
    const float M = m_maxHillDistance;
    const float d = glm::distance(fireOrigin, fireTarget);
    if (d <= M) {
        if (fireTarget.y > fireOrigin.y)
            return kSlopeUphill;
        if (fireTarget.y < fireOrigin.y)
            return kSlopeDownhill;
        return kSlopeLevel;
    }
    return std::abs(fireOrigin.y - fireTarget.y) >= M ? kSlopeBlocked : kSlopeLevel;
}

// Without a wind zone this is 0. With windMain 1 and wind bias 0.5 it is 0.5, while
// ComputeHeadWindBias gives 1.5 for the same input.
float FireGrid::ComputeHeadWind() const {
    const engine::WindZone* wind = m_windZone.get();
    return (wind != nullptr ? wind->windMain : 0.0f) * m_windBias;
}

float FireGrid::ComputeHeadWindBias() const {
    const engine::WindZone* wind = m_windZone.get();
    return std::clamp((wind != nullptr ? wind->windMain : 0.0f) + m_windBias, 1.0f,
                      std::numeric_limits<float>::max());
}

float FireGrid::ComputeUpSlopeBias() const {
    return m_hillBias + m_bias;
}

float FireGrid::ComputeDownSlopeBias() const {
    return m_hillBias - m_bias;
}

// The pass shared by all three modes; the rule receives each existing neighbour with its slope
// class and the direction of spread. The index is refreshed from the flags before the pass, so a
// cell whose process starts during it is first handled as a source in the next step.
template <class Rule>
void FireGrid::PropagationStep(bool removerOncePerStep, Rule&& rule) {
    m_fireCellsLit = 0;
    m_alightCellIndex.Refresh(m_cellProcess, m_height);

    FireGrassRemover* stepRemover =
        removerOncePerStep ? gameObject().GetComponentInParent<FireGrassRemover>() : nullptr;
    // The index does not change during the pass; heating changes only the cells.
    for (const AlightCell& entry : m_alightCellIndex) {
        const auto key = static_cast<std::size_t>(entry.key);
        FireCell* C = m_cells[key].get();
        if (C == nullptr)
            continue;
        FireGrassRemover* remover = removerOncePerStep
                                        ? stepRemover
                                        : gameObject().GetComponentInParent<FireGrassRemover>();
        // Compared with the state after GridUpdate so that both counters rise at the moment of
        // switching off, not on every later step.
        const bool wasSwitchedOff = C->extingushed();
        C->GridUpdate(remover);
        if (!wasSwitchedOff && C->extingushed()) {
            ++m_cellsSwitchedOff;
            ++FireStatistics::Of(gameObject().scene()).cellsSwitchedOff;
        }
        // Tested after GridUpdate, which still has to run for a cell whose process continues
        // although it is no longer alight. Such a cell stays in the index but heats no neighbours.
        if (!C->isAlight())
            continue;

        const int c = static_cast<int>(entry.cell.x);
        const int r = static_cast<int>(entry.cell.y);
        const engine::Vector3& origin = m_cellPositions[key];
        auto visit = [&](int nc, int nr, const engine::Vector3& direction) {
            // Checked per axis because Key does not detect overrun: one row past the end of a
            // column would address the first cell of the next.
            if (nc < 0 || nr < 0 || nc >= m_width || nr >= m_height)
                return;
            const auto nkey = static_cast<std::size_t>(Key(nc, nr));
            FireCell* N = m_cells[nkey].get();
            if (N == nullptr)
                return;
            rule(*N, PropagatingOnSlope(origin, m_cellPositions[nkey]), direction);
        };
        // The visiting order matters for the detailed rule, where the first visit that yields a
        // factor sets the flag that stops later visits from scaling the same neighbour.
        visit(c + 1, r, m_propagationDirectionEast);
        visit(c, r + 1, m_propagationDirectionNorth);
        visit(c - 1, r, m_propagationDirectionWest);
        visit(c, r - 1, m_propagationDirectionSouth);
    }
    m_fireCellsLit = static_cast<int>(m_alightCellIndex.size());
}

void FireGrid::Propagation() {
    PropagationStep(false, [](FireCell& N, int s, const engine::Vector3&) {
        if (s != kSlopeBlocked)
            N.HeatsUp();
    });
}

void FireGrid::FastPropagation(const engine::Vector3& windDirection) {
    const float W = ComputeHeadWind();
    PropagationStep(true, [&](FireCell& N, int s, const engine::Vector3& direction) {
        if (s == kSlopeBlocked)
            return;
        // A crosswind has a dot product of 0 and is not counted as against the wind. With W = 0.5,
        // a neighbour at 80 drops to 40 on the first such visit and to 20 on the second.
        if (glm::dot(windDirection, direction) < 0) {
            // Against the wind: the factor compounds at every visit.
            N.setFireTemperature(N.fireTemperature() * W);
            N.setTemperatureModified(true);
        }
        N.HeatsUp();
    });
}

// Scales a neighbour's fire temperature by a factor picked from wind side, slope and time of day,
// then heats it. While temperatureModified is set, further visits only heat, so factors do not
// compound as they do in FastPropagation.
void FireGrid::Propagation(const engine::Vector3& windDirection) {
    const float B = m_bias;
    const float W = ComputeHeadWind();
    const float WB = ComputeHeadWindBias();
    const float U = ComputeUpSlopeBias();
    const float D = ComputeDownSlopeBias();
    PropagationStep(false, [&](FireCell& N, int s, const engine::Vector3& direction) {
        if (s == kSlopeBlocked)
            return;
        if (!N.temperatureModified()) {
            const bool withWind = glm::dot(windDirection, direction) >= 0;
            // Level ground with the wind yields no factor; the flag then stays clear, and a later
            // visit from another side can still scale the cell. Example with U = 4, D = 2, W = 0.5
            // and B = 1: uphill with the wind gives 4.5 by day and 2.5 at night, and level ground
            // against the wind gives 0.5.
            std::optional<float> factor;
            if (withWind) {
                if (s == kSlopeUphill)
                    factor = m_day ? std::abs(U + W) : std::abs(D + W);
                if (s == kSlopeDownhill)
                    factor = m_day ? std::abs(D + W) : std::abs(U + W);
            } else {
                if (s == kSlopeLevel)
                    factor = std::abs(W - B);
                if (s == kSlopeUphill)
                    factor = m_day ? std::abs(U - WB) : std::abs(D - W);
                if (s == kSlopeDownhill)
                    factor = m_day ? std::abs(U - W) : std::abs(D - W);
            }
            if (factor) {
                N.setFireTemperature(N.fireTemperature() * *factor);
                N.setTemperatureModified(true);
            }
        }
        N.HeatsUp();
    });
}

// Keeps the byte array that both the alight index and RunStallCounts read. It must be told of
// every change, since neither of them asks the cells themselves.
void FireGrid::OnCellProcessChanged(int key, bool happening) {
    if (key >= 0 && static_cast<std::size_t>(key) < m_cellProcess.size()) {
        m_cellProcess[static_cast<std::size_t>(key)] = happening ? 1 : 0;
    }
}

void FireGrid::OnIdleCellChanged(int key) {
    // The range test here is what allows RunStallCounts to index its arrays with queued keys
    // unchecked. Duplicates may be queued; repeating an idle step just copies the same value
    // again.
    if (key >= 0 && static_cast<std::size_t>(key) < m_cellProcess.size())
        m_idleChanged.push_back(key);
}

void FireGrid::RunStallCounts() {
    // Idle cells that changed: their step copies the new ignition temperature (and keeps the
    // counter at 0). A cell that has since got a fire process is stepped in the pass below.
    for (const int key : m_idleChanged) {
        const auto k = static_cast<std::size_t>(key);
        if (m_cellProcess[k] != 0)
            continue;
        if (FireCell* c = m_cells[k].get(); c != nullptr && c->isActiveAndEnabled())
            c->StallStep();
    }
    m_idleChanged.clear();
    // A build queues every cell once; give that memory back when it is done.
    if (m_idleChanged.capacity() > 4096)
        std::vector<int>().swap(m_idleChanged);
    const std::size_t n = m_cellProcess.size();
    const std::uint8_t* flags = m_cellProcess.data();
    // Scanning one byte per cell avoids touching the cell objects of idle slots; a full 512 x 512
    // grid is 262144 bytes.
    for (std::size_t k = 0; k < n; ++k) {
        if (flags[k] == 0)
            continue;
        if (FireCell* c = m_cells[k].get(); c != nullptr && c->isActiveAndEnabled())
            c->StallStep();
    }
}

void FireGrid::ScheduleDestruction() {
    // Requested again at every empty step; the first request is the earliest and decides.
    if (m_destroyScheduled)
        return;
    m_destroyScheduled = true;
    StartRoutine(DestroyAfter(2.0f));
}

// The grid keeps updating during the wait, and nothing cancels the removal, even if a cell starts
// burning again in that time.
engine::Routine FireGrid::DestroyAfter(float seconds) {
    co_await engine::Seconds{seconds};
    gameObject().scene().Destroy(gameObject());
}

void FireGrid::OnDestroy() {
    // The flag pairs each AddActiveFireGrid with at most one RemoveActiveFireGrid. The manager may
    // already be gone when a scene is torn down, hence the test on the reference.
    if (m_counted) {
        if (FireManager* manager = m_fireManager.get())
            manager->RemoveActiveFireGrid();
        m_counted = false;
    }
    // A staged build cut short leaves its template behind; it belongs to this grid.
    if (engine::GameObject* cellTemplate = m_cellTemplate.get())
        gameObject().scene().Destroy(*cellTemplate);
}

}  // namespace fire
