#pragma once
// FireGrid: a rectangle of fire cells laid over the terrain around one ignition point. Before
// its first frame it finds the fire manager, checks that the ground can burn, copies the
// manager's settings and builds its cells (at once or one column per frame); each frame once
// built it lights the centre cell once, then runs one propagation step (plain without a wind
// source, else fast or detailed). It removes itself two seconds after a step that ends with an
// empty alight-cell index.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AlightCellIndex.h"
#include "CellData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace engine {
class Terrain;
class WindZone;
}  // namespace engine

namespace fire {

class FireCell;
class FireGrassRemover;
class FireManager;

/// Result of the slope test between two cells.
enum SlopeClass : int { kSlopeBlocked = -1, kSlopeLevel = 0, kSlopeUphill = 1, kSlopeDownhill = 2 };

class FireGrid final : public engine::ComponentOf<FireGrid> {
public:
    static constexpr std::string_view kTypeName = "FireGrid";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Moves the grid to `position` and sets its requested size and flame template; the igniter
    /// calls it right after adding the grid, before the grid's first frame.
    void IgniterUpdate(engine::Ref<engine::GameObject> firePrefab, const engine::Vector3& position,
                       int gridWidth, int gridHeight);

    /// The start-up: manager, location check, settings, count, terrain, build.
    void Start() override;
    /// The per-frame step, then the cells' stall counts.
    void Update() override;
    /// Reports a counted grid's end to the manager.
    void OnDestroy() override;

    /// The immediate build (every cell now) / the staged build (one column per frame).
    void BuildGrid();
    engine::Routine BuildGridStaged();

    /// Whether the ground under the grid's position can burn.
    bool ValidIgnitionLocation();
    /// The fuel lookup for a cell at truncated world (x, z): outputs hit points, fuel and
    /// moisture; returns the averaged propagation speed.
    float GetValuesFromFuelType(int x, int y, float& hp, float& fuel, float& mositure);
    /// (origin.z + p.x, origin.y, origin.x + p.y) and its counterpart; not used by the grid.
    engine::Vector3 GetWorldPosition(const engine::Vector2& gridPosition) const;
    engine::Vector2 GetGridPosition(const engine::Vector3& worldPosition) const;

    /// One whole propagation step: plain / fast / detailed.
    void Propagation();
    void FastPropagation(const engine::Vector3& windDirection);
    void Propagation(const engine::Vector3& windDirection);
    /// kSlopeBlocked, kSlopeLevel, kSlopeUphill or kSlopeDownhill from `fireOrigin` to
    /// `fireTarget`.
    int PropagatingOnSlope(const engine::Vector3& fireOrigin,
                           const engine::Vector3& fireTarget) const;
    /// W = windMain x wind bias; WB = windMain + wind bias, at least 1; U = hill bias + bias;
    /// D = hill bias - bias.
    float ComputeHeadWind() const;
    float ComputeHeadWindBias() const;
    float ComputeUpSlopeBias() const;
    float ComputeDownSlopeBias() const;

    /// A cell's fire process flag changed (FireCell keeps the grid's mirror current).
    void OnCellProcessChanged(int key, bool happening);
    /// An idle cell's ignition temperature changed: its stall count must run this frame.
    void OnIdleCellChanged(int key);

    // State seen by the igniter, tests, statistics and the demo.
    FireManager* fireManager() const;
    int widthCells() const { return m_widthCells; }
    int heightCells() const { return m_heightCells; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool gridCreated() const { return m_gridCreated; }
    bool centerCellIgnited() const { return m_centerCellIgnited; }
    int fireCellsLit() const { return m_fireCellsLit; }
    bool fastSim() const { return m_fastSim; }
    bool counted() const { return m_counted; }
    float bias() const { return m_bias; }
    float windBias() const { return m_windBias; }
    float hillBias() const { return m_hillBias; }
    float maxHillDistance() const { return m_maxHillDistance; }
    bool day() const { return m_day; }
    int DToAWidth() const { return m_DToAWidth; }
    int DToAHeight() const { return m_DToAHeight; }
    const engine::Vector3& origin() const { return m_origin; }
    const std::string& terrianName() const { return m_terrianName; }
    const AlightCellIndex& alightCellIndex() const { return m_alightCellIndex; }
    /// The cell at (column, row), or nullptr outside the grid or before it is built.
    FireCell* cell(int column, int row) const;
    /// The centre cell (column width / 2, row height / 2).
    FireCell* centerCell() const;
    /// Cells switched off so far.
    int cellsSwitchedOff() const { return m_cellsSwitchedOff; }

    // Settings for scenes and tests.
    bool useIgniter() const { return m_useIgniter; }
    void setUseIgniter(bool value) { m_useIgniter = value; }
    void setWindZone(engine::WindZone* zone);

private:
    template <class Rule>
    void PropagationStep(bool removerOncePerStep, Rule&& rule);
    void PlaceCell(int column, int row, float halfW, float halfH);
    void StartBuild();
    void FinishBuild();
    void ScheduleDestruction();
    engine::Routine DestroyAfter(float seconds);
    void RunStallCounts();
    int Key(int column, int row) const { return column * m_height + row; }

    // Fields in documented order.
    engine::Ref<engine::GameObject> m_firePrefab;
    engine::Ref<FireManager> m_fireManager;
    engine::Ref<engine::WindZone> m_windZone;
    engine::Ref<engine::Terrain> m_terrain;
    std::vector<engine::Ref<FireCell>> m_cells;  // [column * m_height + row]
    AlightCellIndex m_alightCellIndex;
    engine::Vector3 m_origin{0, 0, 0};
    std::string m_terrianName;
    float m_airTemperature = 0;
    float m_cellSize = 0;
    int m_widthCells = 45;
    int m_heightCells = 45;
    int m_allocatedListSize = 0;
    int m_DToAWidth = 0;
    int m_DToAHeight = 0;
    engine::Vector3 m_propagationDirectionNorth{0, 0, 0};
    engine::Vector3 m_propagationDirectionEast{0, 0, 0};
    engine::Vector3 m_propagationDirectionSouth{0, 0, 0};
    engine::Vector3 m_propagationDirectionWest{0, 0, 0};
    float m_bias = 0;
    float m_windBias = 0;
    float m_hillBias = 0;
    float m_maxHillDistance = 0;
    float m_visualThreshold = 0;
    float m_combustionRateValue = 0;
    bool m_day = false;
    int m_width = 0;
    int m_height = 0;
    int m_fireCellsLit = 0;
    bool m_fastSim = false;
    bool m_centerCellIgnited = false;
    bool m_useIgniter = true;
    bool m_gridCreated = false;
    bool m_gridSlowBuild = true;

    // Working state of this implementation.
    bool m_counted = false;           // AddActiveFireGrid was called
    bool m_destroyScheduled = false;  // the two-second removal is pending
    int m_cellsSwitchedOff = 0;
    engine::RandomStream m_random{1};  // fuel draws; seeded from engine::Random at start-up
    engine::Ref<engine::GameObject> m_cellTemplate;
    CellData m_cellData;  // the constant part, filled when the build starts
    std::shared_ptr<const std::vector<engine::Vector2>> m_spawnPositions;
    float m_halfW = 0;
    float m_halfH = 0;
    engine::Vector3 m_gridPosition{0, 0, 0};       // G of the cell placement and falloff
    std::vector<std::uint8_t> m_cellProcess;       // per key: the cell's fire process flag
    std::vector<engine::Vector3> m_cellPositions;  // per key: the cell's world position
    std::vector<int> m_idleChanged;                // keys of idle cells changed this frame
};

}  // namespace fire
