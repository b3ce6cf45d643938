#pragma once
// FireNodeChain: the burnable object's set of fire nodes. Burning terrain cells heat its node
// nearest to them; each frame its burning nodes heat their links; once every node has burnt
// out the chain can destroy its object or replace it by a burnt version.
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace fire {

class FireNode;

class FireNodeChain final : public engine::ComponentOf<FireNodeChain> {
public:
    static constexpr std::string_view kTypeName = "FireNodeChain";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Finds the fire manager and checks every node entry is present.
    void Start() override;
    /// Propagation step, then the destruction and replacement checks (valid chains only).
    void Update() override;
    /// Heats the present node nearest to `firePoisition` (the earlier one on equal distances).
    void StartFire(const engine::Vector3& firePoisition);

    float propagationSpeed() const { return m_firePropagationSpeed; }
    void setPropagationSpeed(float value) { m_firePropagationSpeed = value; }
    bool validChain() const { return m_validChain; }
    bool destroyedAlready() const { return m_destroyedAlready; }
    bool replacedAlready() const { return m_replacedAlready; }
    float combustionRateValue() const { return m_combustionRateValue; }

    // Settings (templates set them).
    float m_firePropagationSpeed = 20;
    std::vector<engine::Ref<FireNode>> m_fireNodes;
    bool m_destroyAfterFire = false;
    bool m_replaceAfterFire = false;
    engine::Ref<engine::GameObject> m_replacementMesh;

private:
    void PropagationStep();
    void DestructionCheck();
    void ReplacementCheck();

    float m_combustionRateValue = 1;
    bool m_destroyedAlready = false;
    bool m_replacedAlready = false;
    bool m_validChain = true;
};

}  // namespace fire
