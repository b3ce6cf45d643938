#pragma once
// FireNode: one burnable point of an object (a tree, a fence, a hut). It ignites once its heat
// resistance is used up, spawns its flames, burns its fuel, and goes out for good; while it
// burns, its chain heats the nodes it links to.
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace fire {

class FireVisualManager;

class FireNode final : public engine::ComponentOf<FireNode> {
public:
    static constexpr std::string_view kTypeName = "FireNode";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Takes the extinguish threshold and combustion rate from the fire manager.
    void Start() override;
    /// The node step (a node of an enabled chain also steps through its chain).
    void Update() override;
    /// Runs the node step now.
    void ForceUpdate();
    /// If the fire has just started: spawns `Fire` at `position` unrotated, keeps the instance
    /// in place of the template, and sets the node alight.
    void InstantiateFire(const engine::Vector3& position,
                         const engine::Ref<engine::GameObject>& Fire);
    /// Burnt out and flames removed.
    bool NodeConsumed() const { return m_clean; }

    // Properties.
    const engine::Ref<engine::GameObject>& flames() const { return m_fire; }
    bool isAlight() const { return m_isAlight; }
    bool fireJustStarted() const { return m_fireJustStarted; }
    void setFireJustStarted(bool value) { m_fireJustStarted = value; }
    float HP() const { return m_HP; }
    void setHP(float value) { m_HP = value; }
    float extinguishThreshold() const { return m_extinguishThreshold; }
    float fuel() const { return m_fuel; }
    bool extingushed() const { return m_extingushed; }
    float combustionRateValue() const { return m_combustionRateValue; }
    const std::vector<engine::Ref<engine::GameObject>>& links() const { return m_links; }

    // Settings (templates set them).
    engine::Ref<engine::GameObject> m_fire;
    std::vector<engine::Ref<engine::GameObject>> m_links;
    float m_HP = 50;
    float m_fuel = 50;

private:
    void NodeStep();

    float m_extinguishThreshold = 0;
    float m_combustionRateValue = 0;
    bool m_fireJustStarted = false;
    bool m_isAlight = false;
    bool m_extingushed = false;
    bool m_clean = false;
    bool m_fireSpawned = false;  // m_fire holds our own instance (never destroy the template)
    engine::Ref<FireVisualManager> m_visualMgr;
};

}  // namespace fire
