#pragma once
// FireWater: sits on the firefighter's water particles. A particle that hits a fire ("flame")
// puts it out with a puff of smoke; trigger passes are reported to OnEnterCollider.
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/particles/Particle.h"

namespace racer {

class FireWater : public engine::ComponentOf<FireWater> {
public:
    static constexpr std::string_view kTypeName = "FireWater";

    /// Called with the particles that entered a trigger volume in this step; logs "11111".
    virtual void OnEnterCollider(std::vector<engine::Particle>& enters);

    void OnParticleCollision(engine::GameObject& other) override;
    void OnParticleTrigger() override;

private:
    // Reused between callbacks so trigger reports allocate nothing in steady state.
    std::vector<engine::Particle> enter_;
    std::vector<engine::Particle> exit_;
};

}  // namespace racer
