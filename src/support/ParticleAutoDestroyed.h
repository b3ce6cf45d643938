#pragma once
// ParticleAutoDestroyed: added to a one-shot effect; the effect's scene object removes itself once
// its particle system has stopped and its particles are gone (a looping template plays once).
#include <string_view>

#include "platform/engine/Component.h"

namespace racer {

class ParticleAutoDestroyed final : public engine::ComponentOf<ParticleAutoDestroyed> {
public:
    static constexpr std::string_view kTypeName = "ParticleAutoDestroyed";

    /// Switches the particle system's looping off and its stop action to notify this object; an
    /// object without a particle system is logged by name and left alone.
    void Start() override;
    void OnParticleSystemStopped() override;
};

}  // namespace racer
