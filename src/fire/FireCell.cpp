/*
 * Carries a cell from idle through heating and burning to switched off. HeatsUp makes the flames
 * and lowers the ignition temperature until the cell lights; GridUpdate then burns fuel through
 * Combustion and performs the switch-off once m_extinguish is set, either by running out of fuel
 * or by StallStep. SetupCell has to run first, since it supplies the numbers, the flame template
 * and the fire box. Changes to the process flag, and to an idle cell's ignition temperature, are
 * reported to the owning grid.
 */
#include "FireCell.h"

#include "FireGrassRemover.h"
#include "FireGrid.h"
#include "FireVisualManager.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace fire {

namespace {

// Flame slots can be empty, for example when there was no template, and a flame may lack the
// visual component; both are passed over.
template <class Request>
void ForEachVisual(const std::vector<engine::Ref<engine::GameObject>>& fires, Request request) {
    for (const auto& flame : fires) {
        if (engine::GameObject* object = flame.get()) {
            if (FireVisualManager* visual = object->GetComponent<FireVisualManager>())
                request(*visual);
        }
    }
}

}  // namespace

void FireCell::Fields(engine::FieldVisitor& v) {
    v.Field("m_HP", m_HP,
            {"The Hit Points of the cell, the higher the HP to slower the cell is to heat up and "
             "ignite.",
             "heat"});
    v.Field("m_fuel", m_fuel, {"Amount of fuel in the cell.", "fuel"});
    v.Field("m_moisture", m_moisture, {"The amount of ground moisture in the cell.", "heat"});
}

void FireCell::SetOwner(engine::Ref<FireGrid> grid, int key) {
    m_owner = grid;
    m_ownerKey = key;
}

void FireCell::SetupCell(bool alight, engine::Ref<engine::GameObject> fire, const CellData& data,
                         std::string_view terrainName,
                         std::shared_ptr<const std::vector<engine::Vector2>> firesPositionsInCell) {
    m_firePrefab = fire;
    m_isAlight = alight;
    // The flame slots are made with the flames (at the first heating): most cells never burn,
    // and an empty vector costs nothing.
    m_fires.clear();
    m_firesPositions = std::move(firesPositionsInCell);
    m_HP = data.HP;
    m_fuel = data.fuel;
    m_moisture = data.moisture;
    // The threshold becomes an absolute fuel amount: fuel 60 with a fraction of 0.25 gives 15.
    m_extinguishThreshold = data.fuel * data.threshold;
    m_fireBox.emplace();
    m_fireBox->Init(position(), terrainName);
    const float half = data.cellSize * 0.5f;
    m_fireBox->setRadius(engine::Vector3(half, half, half));
    m_combustionConstant = data.combustionValue;
    // This comes last because it reads the m_HP, m_fuel and m_moisture assigned above.
    SetInitialFireValues(data.airTemperature, data.propagationSpeed);
}

// With HP 50, air 20 and moisture 5 the ignition temperature is 35. With fuel 60 and speed 10, a
// new cell's fire temperature is 60 / 50 + 10 = 11.2. The HP test avoids a division by zero.
void FireCell::SetInitialFireValues(float airTemp, float globalFirePropagationSpeed) {
    m_ignitionTemperature = m_HP - airTemp + m_moisture;
    if (m_HP > 0) {
        m_fireTemperature += m_fuel / m_HP + globalFirePropagationSpeed;
    } else {
        m_fireTemperature += globalFirePropagationSpeed;
    }
    IdleChanged();
}

void FireCell::setIgnitionTemperature(float value) {
    m_ignitionTemperature = value;
    IdleChanged();
}

void FireCell::IdleChanged() {
    // An idle cell's stall count only copies its ignition temperature; the grid skips idle
    // cells unless they changed, so tell it.
    if (m_fireProcessHappening)
        return;
    if (FireGrid* grid = m_owner.get())
        grid->OnIdleCellChanged(m_ownerKey);
}

void FireCell::SetFireProcess(bool happening) {
    // The grid hears only of real changes, so repeated calls with the same value do not notify it
    // again.
    if (m_fireProcessHappening == happening)
        return;
    m_fireProcessHappening = happening;
    if (FireGrid* grid = m_owner.get())
        grid->OnCellProcessChanged(m_ownerKey, happening);
}

engine::Vector3 FireCell::position() const {
    return transform().position();
}

// At ignition temperature 35, fire temperature 11.2 and frames of 0.5 s, each call takes off 5.6,
// so the seventh call lights the cell. Several calls in one frame each take off their share, so
// more burning neighbours heat it faster.
void FireCell::HeatsUp() {
    if (!m_instantiatedInCell) {
        InstantiateFire(position(), m_firePrefab);
        SetFireProcess(true);
        m_instantiatedInCell = true;
        ForEachVisual(m_fires, [](FireVisualManager& v) { v.SetHeatState(); });
    }
    if (m_ignitionTemperature > 0)
        m_ignitionTemperature -= m_fireTemperature * engine::Time::deltaTime();
    if (m_ignitionTemperature <= 0 && !m_isAlight) {
        m_fireJustStarted = true;
        Ignition();
    }
}

void FireCell::Ignition() {
    // A burnt-out cell is no longer alight and its ignition temperature can still be 0 or less, so
    // further heating gets this far; m_extingushed keeps it from relighting.
    if (m_fireJustStarted && !m_extingushed)
        Ignition(position(), m_firePrefab);
}

void FireCell::Ignition(const engine::Vector3& position,
                        const engine::Ref<engine::GameObject>& Fire) {
    (void)position;
    (void)Fire;
    if (!m_fireJustStarted)
        return;
    m_isAlight = true;
    ForEachVisual(m_fires, [](FireVisualManager& v) { v.SetIgnitionState(); });
}

void FireCell::InstantiateFire(const engine::Vector3& position,
                               const engine::Ref<engine::GameObject>& Fire) {
    const std::size_t count = m_firesPositions ? m_firesPositions->size() : 0;
    m_fires.assign(count, engine::Ref<engine::GameObject>());
    engine::GameObject* prefab = Fire.get();
    // Without a flame template the cell burns unseen (the igniter reports the missing template).
    if (prefab == nullptr)
        return;
    engine::Scene& scene = gameObject().scene();
    for (std::size_t i = 0; i < count; ++i) {
        const engine::Vector2 offset = (*m_firesPositions)[i];
        // The offset is a ground-plane pair: its y is added to the world z, and the height stays
        // the cell's.
        const engine::Vector3 at = position + engine::Vector3(offset.x, 0, offset.y);
        m_fires[i] = &scene.Instantiate(*prefab, at, engine::Quaternion(1, 0, 0, 0), &transform());
    }
}

void FireCell::Combustion() {
    if (!m_isAlight)
        return;
    m_fireJustStarted = false;
    m_fuel -= m_combustionConstant * engine::Time::deltaTime();
    // With fuel 60, a threshold of 15 and 1 fuel per second, the extinguish look starts just after
    // 45 s and the fire goes out at 60 s. The look is requested again on each step below the
    // threshold.
    if (m_fuel < m_extinguishThreshold)
        ForEachVisual(m_fires, [](FireVisualManager& v) { v.SetExtingushState(); });
    if (m_fuel <= 0) {
        m_isAlight = false;
        m_extinguish = true;
    }
    // The box is still present on the step that uses up the fuel, so that step also tests for
    // objects; GridUpdate drops it afterwards.
    if (m_fireBox)
        m_fireBox->DetectionTest();
}

void FireCell::GridUpdate(FireGrassRemover* script) {
    Combustion();
    // m_extinguish means the switch-off is due and m_extingushed that it has been done, so the
    // grass is removed once even if the grid keeps stepping the cell.
    if (m_extinguish && !m_extingushed) {
        if (script != nullptr)
            script->DeleteGrassOnPosition(position());
        m_extingushed = true;
        m_fireBox.reset();
        Delete();
    }
}

void FireCell::Delete() {
    if (!m_instantiatedInCell)
        return;
    gameObject().SetActive(false);
    SetFireProcess(false);
}

void FireCell::StallStep() {
    // Exact float comparison works here because a cell that is not heated keeps the very same
    // value. The 301st unchanged frame in a row sets m_extinguish, and the next GridUpdate acts on
    // it.
    if (m_fireJustStarted || m_isAlight || !m_fireProcessHappening ||
        m_ignitionTemperature != m_pIgnition) {
        m_iginitionCounter = 0;
    } else {
        ++m_iginitionCounter;
        if (m_iginitionCounter > 300)
            m_extinguish = true;
    }
    m_pIgnition = m_ignitionTemperature;
}

}  // namespace fire
