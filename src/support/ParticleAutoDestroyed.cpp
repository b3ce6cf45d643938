#include "support/ParticleAutoDestroyed.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/particles/ParticleSystem.h"

namespace racer {

void ParticleAutoDestroyed::Start() {
    auto* particles = gameObject().GetComponent<engine::ParticleSystem>();
    if (particles == nullptr) {
        engine::Log::Error("ParticleAutoDestroyed: \"" + gameObject().name() +
                           "\" has no ParticleSystem");
        return;
    }
    // A looping template would never stop; as a one-shot it ends and tells this object.
    particles->setLooping(false);
    particles->setStopAction(engine::ParticleSystemStopAction::Callback);
}

void ParticleAutoDestroyed::OnParticleSystemStopped() {
    gameObject().scene().Destroy(gameObject());
}

}  // namespace racer
