/*
 * Sets up the burn record of one terrain layer and draws random hit points and fuel from its
 * ranges. One pair of draws uses the engine's shared generator, the other a stream the caller
 * passes in, whose sequence then does not depend on draws made elsewhere.
 */
#include "FireTerrainTexture.h"

#include "platform/assets/FieldVisitor.h"

namespace fire {

FireTerrainTexture::FireTerrainTexture() : FireTerrainTexture(0, true, false) {}

FireTerrainTexture::FireTerrainTexture(int ID, bool flammable, bool scorchTexture)
    : m_textureID(ID), m_flammable(flammable), m_isGroundBurnTexture(scorchTexture) {
    // With both ends of a range at 0 the draws have only 0 to give. This happens at construction
    // alone: changing m_flammable later, through Fields or directly, leaves the numbers as they
    // are.
    if (!flammable) {
        m_firePropagationSpeed = 0;
        m_fuelLowerValue = 0;
        m_fuelHigherValue = 0;
        m_HPLowerValue = 0;
        m_HPHigherValue = 0;
    }
}

// Each call draws anew, so a cell that needs a steady value has to keep the result.
float FireTerrainTexture::CellHP() const {
    return engine::Random::Range(m_HPLowerValue, m_HPHigherValue);
}

float FireTerrainTexture::CellFuel() const {
    return engine::Random::Range(m_fuelLowerValue, m_fuelHigherValue);
}

// Advances the caller's stream: the order of CellHP and CellFuel calls decides which number each
// one gets.
float FireTerrainTexture::CellHP(engine::RandomStream& random) const {
    return random.Range(m_HPLowerValue, m_HPHigherValue);
}

float FireTerrainTexture::CellFuel(engine::RandomStream& random) const {
    return random.Range(m_fuelLowerValue, m_fuelHigherValue);
}

void FireTerrainTexture::Fields(engine::FieldVisitor& v) {
    v.Field("m_textureID", m_textureID,
            {"Which Terrain Texture does this data map to, starts at 0."});
    v.Field("m_flammable", m_flammable, {"Is this a flammable fuel?"});
    v.Field(
        "m_isGroundBurnTexture", m_isGroundBurnTexture,
        {"Is this the burnt ground texture to replace terrain textures where a fire has been?"});
    v.Field("m_fuelLowerValue", m_fuelLowerValue,
            {"Lower value, random fuel value generated between lower and higher value.", "fuel"});
    v.Field("m_fuelHigherValue", m_fuelHigherValue,
            {"Higher value, random fuel value generated between lower and higher value.", "fuel"});
    v.Field("m_HPLowerValue", m_HPLowerValue,
            {"Lower value, random hit point (used up in heat up step) value generated between "
             "lower and higher value.",
             "heat"});
    v.Field("m_HPHigherValue", m_HPHigherValue,
            {"Higher value, random hit point (used up in heat up step) value generated between "
             "lower and higher "
             "value.",
             "heat"});
    v.Field("m_moisture", m_moisture, {"Amount of ground moisture on this fuel.", "heat"});
    v.Field("m_firePropagationSpeed", m_firePropagationSpeed,
            {"Higher the value the quicker fire reaches ignition temperature. Fire will propagate "
             "faster the higher "
             "the value.",
             "heat per second"});
}

}  // namespace fire
