#pragma once
// FireCell: one cell of a fire grid. It is heated by burning neighbours until its ignition
// temperature is used up, burns its fuel, shows its flames (heat, ignition, extinguish looks),
// lets its fire box set fire to burnable objects nearby, then removes the grass where it burnt
// and switches itself off. The grid decides when a cell is heated and stepped; the cell decides
// how its numbers change.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "CellData.h"
#include "FireBox.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace fire {

class FireGrassRemover;
class FireGrid;

class FireCell final : public engine::ComponentOf<FireCell> {
public:
    static constexpr std::string_view kTypeName = "FireCell";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Sets up a new cell (the grid calls it once per cell, not alight). The spawn positions
    /// are shared by every cell of the grid, not copied.
    void SetupCell(bool alight, engine::Ref<engine::GameObject> fire, const CellData& data,
                   std::string_view terrainName,
                   std::shared_ptr<const std::vector<engine::Vector2>> firesPositionsInCell);
    /// One heating by a burning neighbour (or the grid, for the centre cell): the first makes
    /// the flames in their heat look; lowers the ignition temperature by the fire temperature
    /// times the frame's duration; ignites once it is 0 or less.
    void HeatsUp();
    /// One burning step, then the switch-off if it is due (grass removed through `script`).
    void GridUpdate(FireGrassRemover* script);
    /// Lights the cell if its fire has just started and it has not been switched off.
    void Ignition();
    /// Lights the cell if its fire has just started (the arguments are not used).
    void Ignition(const engine::Vector3& position, const engine::Ref<engine::GameObject>& Fire);
    /// Makes one flame from `Fire` per spawn position around `position`, as children.
    void InstantiateFire(const engine::Vector3& position,
                         const engine::Ref<engine::GameObject>& Fire);
    /// The burning step: uses fuel, shows the extinguish look below the threshold, goes out at
    /// no fuel, and runs the fire box's detection test.
    void Combustion();
    /// Switches the cell off (deactivates it) if its flames were made.
    void Delete();
    /// Recomputes the starting temperatures from an air temperature and propagation speed.
    void SetInitialFireValues(float airTemp, float globalFirePropagationSpeed);
    /// The cell's per-frame stall count: a heating cell that makes no progress for more than
    /// 300 frames in a row is due for switch-off. Its grid runs it every frame (see FireGrid).
    void StallStep();

    /// The grid that owns this cell and the cell's key in it; the grid mirrors the cell's fire
    /// process flag and runs its stall count.
    void SetOwner(engine::Ref<FireGrid> grid, int key);

    // Properties.
    engine::Vector3 position() const;
    float fireTemperature() const { return m_fireTemperature; }
    void setFireTemperature(float value) { m_fireTemperature = value; }
    float ignitionTemperature() const { return m_ignitionTemperature; }
    void setIgnitionTemperature(float value);
    bool temperatureModified() const { return m_temperatureModified; }
    void setTemperatureModified(bool value) { m_temperatureModified = value; }
    float extinguishThreshold() const { return m_extinguishThreshold; }
    bool fireInCell() const { return m_instantiatedInCell; }
    bool isAlight() const { return m_isAlight; }
    bool fireProcessHappening() const { return m_fireProcessHappening; }

    // State seen by tests, statistics and images.
    float HP() const { return m_HP; }
    float fuel() const { return m_fuel; }
    float moisture() const { return m_moisture; }
    float combustionConstant() const { return m_combustionConstant; }
    bool fireJustStarted() const { return m_fireJustStarted; }
    bool extinguish() const { return m_extinguish; }
    bool extingushed() const { return m_extingushed; }
    int iginitionCounter() const { return m_iginitionCounter; }
    bool hasFireBox() const { return m_fireBox.has_value(); }
    const FireBox* fireBox() const { return m_fireBox ? &*m_fireBox : nullptr; }
    /// The cell's flames (an entry is empty until made, or if the flame template was empty).
    const std::vector<engine::Ref<engine::GameObject>>& fires() const { return m_fires; }

private:
    void SetFireProcess(bool happening);
    void IdleChanged();

    // Declaration order as documented; kept lean: a grid holds up to 512 x 512 of these.
    engine::Ref<engine::GameObject> m_firePrefab;
    std::vector<engine::Ref<engine::GameObject>> m_fires;
    std::optional<FireBox> m_fireBox;
    float m_HP = 50;
    float m_fuel = 60;
    float m_extinguishThreshold = 0;
    float m_moisture = 0;
    float m_ignitionTemperature = 1;
    float m_fireTemperature = 0;
    float m_combustionConstant = 1;
    float m_pIgnition = 0;
    bool m_instantiatedInCell = false;
    bool m_temperatureModified = false;
    bool m_fireProcessHappening = false;
    bool m_fireJustStarted = false;
    bool m_isAlight = false;
    bool m_extinguish = false;
    bool m_extingushed = false;
    int m_iginitionCounter = 0;
    std::shared_ptr<const std::vector<engine::Vector2>> m_firesPositions;

    engine::Ref<FireGrid> m_owner;
    int m_ownerKey = -1;
};

}  // namespace fire
