#include "racers/FireWater.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "racers/RacerEffects.h"

namespace racer {

void FireWater::OnParticleCollision(engine::GameObject& other) {
    if (!other.CompareTag("flame"))
        return;
    // Several drops can land in one step; the fire is out at the first of them.
    if (!other.activeInHierarchy())
        return;
    RacerEffects::SpawnOneShot("Effects/fireman_smoke", "fireman_smoke",
                               other.transform().position());
    other.SetActive(false);  // out: its collider no longer blocks or triggers
}

void FireWater::OnParticleTrigger() {
    auto* ps = gameObject().GetComponent<engine::ParticleSystem>();
    if (ps == nullptr)
        return;
    ps->GetTriggerParticles(engine::ParticleTriggerEventType::Enter, enter_);
    ps->GetTriggerParticles(engine::ParticleTriggerEventType::Exit, exit_);
    if (!enter_.empty())
        OnEnterCollider(enter_);
    ps->SetTriggerParticles(engine::ParticleTriggerEventType::Enter, enter_);
    ps->SetTriggerParticles(engine::ParticleTriggerEventType::Exit, exit_);
}

void FireWater::OnEnterCollider(std::vector<engine::Particle>& enters) {
    (void)enters;
    engine::Log::Info("11111");
}

}  // namespace racer
