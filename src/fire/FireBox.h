#pragma once
// FireBox: the box a burning terrain cell uses to set fire to burnable objects around it. Each
// test looks for colliders overlapping the box and heats the node chain of each one found.
#include <array>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {
class Collider;
}

namespace fire {

class FireBox {
public:
    FireBox() = default;

    /// Sets the box's centre (the cell's position) and the name of the terrain's scene object,
    /// whose collider the box ignores.
    void Init(const engine::Vector3& position, std::string_view terrianName);
    /// Half extents of the box, world units.
    const engine::Vector3& radius() const { return m_radius; }
    void setRadius(const engine::Vector3& radius) { m_radius = radius; }
    const engine::Vector3& position() const { return m_position; }
    const std::string& terrainName() const { return m_terrainName; }

    /// One overlap test on all layers into the box's own buffer of 10; heats the chain on each
    /// living collider found whose name is not the terrain's, in the order returned.
    void DetectionTest();

private:
    /// Heats the chain on the collider's own object (a parent's is not looked for).
    bool ActivePresentFireNodeChains(engine::Collider& collider);

    engine::Vector3 m_radius{1, 1, 1};
    engine::Vector3 m_position{0, 0, 0};
    std::string m_terrainName = "Terrain";
    std::array<engine::Ref<engine::Collider>, 10> m_overlapOjects{};
};

}  // namespace fire
