#pragma once
// FireGrassRemover: burns the ground where a fire cell went out: removes the grass there (or
// swaps it for burnt grass) and paints the scorch texture, in the fire manager's working copies
// (never the terrain itself), and marks them dirty for the manager's next terrain update.
#include <array>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace fire {

class FireManager;

class FireGrassRemover final : public engine::ComponentOf<FireGrassRemover> {
public:
    static constexpr std::string_view kTypeName = "FireGrassRemover";

    /// Configures itself from the scene's fire manager (found by type); without one it stays
    /// unconfigured and burns nothing.
    void Start() override;
    /// Burns the square of half side `radius` detail cells around a world position.
    void DeleteGrassOnPosition(const engine::Vector3& position);
    /// Half the side of the burnt square, in detail cells (the grid sets its cell size).
    void setRadius(float radius) { m_radius = radius; }

    // Configuration seen by tests.
    bool configured() const;
    float radiusValue() const { return m_radius; }
    int scorchmarkTexture() const { return m_scorchmarkTexture; }
    bool replaceGrass() const { return m_replaceGrass; }
    /// The last square: upper row, lower row, upper column, lower column (clamped).
    const std::array<float, 4>& pixelPoints() const { return m_pixelPoints; }

private:
    void RemoveGrass(const engine::Vector3& position);

    engine::Ref<FireManager> m_fireManager;
    std::array<float, 4> m_pixelPoints{};
    float m_radius = 1;
    int m_scorchmarkTexture = 0;
    int m_DToAWidth = 0;
    int m_DToAHeight = 0;
    bool m_replaceGrass = false;
};

}  // namespace fire
