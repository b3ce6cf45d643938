#pragma once
// FireVisualManager: on the root of a fire template, switches the template's particle systems
// between three looks (heating up, burning, dying out) as the simulation reports the fire's
// state. Each look is applied at most once, in the first frame after its request.
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class ParticleSystem;
}

namespace fire {

class FireVisualManager final : public engine::ComponentOf<FireVisualManager> {
public:
    static constexpr std::string_view kTypeName = "FireVisualManager";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Collects the particle systems (root first, depth-first), checks the flag arrays and
    /// hides every system until a look is applied.
    void Start() override;
    /// Applies the first requested look not yet applied: heating, burning, dying out.
    void Update() override;

    /// Requests a look (clearing the other two requests).
    void SetHeatState();
    void SetIgnitionState();
    void SetExtingushState();

    // State seen by tests.
    const std::vector<engine::Ref<engine::ParticleSystem>>& particleSystems() const {
        return m_particleSystems;
    }
    bool heatStateSet() const { return m_heatStateSet; }
    bool ignitionStateSet() const { return m_ignitionStateSet; }
    bool extinguishStateSet() const { return m_extinguishStateSet; }

    /// Per particle system, index for index: 1 where the system shows in that look.
    std::vector<int> m_heatUp;
    std::vector<int> m_ignition;
    std::vector<int> m_extinguish;

private:
    void ApplyLook(const std::vector<int>& flags);

    std::vector<engine::Ref<engine::ParticleSystem>> m_particleSystems;
    bool m_heatState = false;
    bool m_ignitionState = false;
    bool m_extinguishState = false;
    bool m_heatStateSet = false;
    bool m_ignitionStateSet = false;
    bool m_extinguishStateSet = false;
};

}  // namespace fire
