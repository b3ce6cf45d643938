#pragma once
// FireTerrainTexture: how one texture layer of the terrain burns. The fire manager holds one per
// texture layer, in layer order. Heat and fuel are the simulation's abstract units.
#include "platform/engine/Random.h"

namespace engine {
class FieldVisitor;
}

namespace fire {

struct FireTerrainTexture {
    /// A flammable, non-scorch record for layer 0 (records read from scene files start here).
    FireTerrainTexture();
    /// The defaults below, then the three arguments; a non-flammable record has no fuel, hit
    /// points or propagation speed.
    FireTerrainTexture(int ID, bool flammable, bool scorchTexture);

    int m_textureID = 0;
    bool m_flammable = true;
    bool m_isGroundBurnTexture = false;
    float m_fuelLowerValue = 1;
    float m_fuelHigherValue = 2;
    float m_HPLowerValue = 1;
    float m_HPHigherValue = 2;
    float m_moisture = 0;
    float m_firePropagationSpeed = 20;

    /// Hit points drawn uniformly in [m_HPLowerValue, m_HPHigherValue] (engine::Random).
    float CellHP() const;
    /// Fuel drawn uniformly in [m_fuelLowerValue, m_fuelHigherValue] (engine::Random).
    float CellFuel() const;
    /// The same draws from a caller's stream (each fire grid has its own).
    float CellHP(engine::RandomStream& random) const;
    float CellFuel(engine::RandomStream& random) const;
    float CellMoisture() const { return m_moisture; }
    /// Heat per second at which burning neighbours lower a cell's ignition temperature.
    float propagationSpeed() const { return m_firePropagationSpeed; }

    void Fields(engine::FieldVisitor& visitor);
};

}  // namespace fire
