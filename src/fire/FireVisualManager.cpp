/*
 * Shows and hides a fire object's particle systems to match the state last requested. The three
 * setters only record a request; Update turns it into visibility through ApplyLook, so a request
 * shows no effect before the next Update. Each look also has a done flag that is never cleared,
 * which makes a repeated request, or a return to an earlier look, change nothing.
 */
#include "FireVisualManager.h"

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/particles/ParticleSystem.h"

namespace fire {

void FireVisualManager::Fields(engine::FieldVisitor& v) {
    v.Field("m_heatUp", m_heatUp,
            {"per particle system (hierarchy order): 1 where it shows while heating up"});
    v.Field("m_ignition", m_ignition,
            {"per particle system (hierarchy order): 1 where it shows while burning"});
    v.Field("m_extinguish", m_extinguish,
            {"per particle system (hierarchy order): 1 where it shows while dying out"});
}

void FireVisualManager::Start() {
    // Entry i pairs with entry i of the three flag arrays, so the list is rebuilt from empty in
    // the order the systems are found.
    m_particleSystems.clear();
    for (engine::ParticleSystem* system :
         gameObject().GetComponentsInChildren<engine::ParticleSystem>(false)) {
        m_particleSystems.emplace_back(system);
    }
    const std::size_t count = m_particleSystems.size();
    // Surplus flags are reported but do no harm to the look, since ApplyLook counts by systems; a
    // short array is not reported.
    if (m_heatUp.size() > count) {
        engine::Log::Error(
            gameObject().name() +
            " FireVisualManager::heatUp bigger then the number of children with Particle Systems");
    }
    if (m_ignition.size() > count) {
        engine::Log::Error(gameObject().name() +
                           " FireVisualManager::ignition bigger then the number of children with "
                           "Particle Systems");
    }
    if (m_extinguish.size() > count) {
        engine::Log::Error(gameObject().name() +
                           " FireVisualManager::extingush bigger then the number of children with "
                           "Particle Systems");
    }
    for (const auto& system : m_particleSystems) {
        if (engine::ParticleSystem* ps = system.get())
            ps->gameObject().SetActive(false);
    }
}

void FireVisualManager::Update() {
    // One look per frame at most. If ignition is requested before a heat request was applied, the
    // heating look is skipped.
    if (m_heatState && !m_heatStateSet) {
        ApplyLook(m_heatUp);
        m_heatStateSet = true;
    } else if (m_ignitionState && !m_ignitionStateSet) {
        ApplyLook(m_ignition);
        m_ignitionStateSet = true;
    } else if (m_extinguishState && !m_extinguishStateSet) {
        ApplyLook(m_extinguish);
        m_extinguishStateSet = true;
    }
}

void FireVisualManager::ApplyLook(const std::vector<int>& flags) {
    // A system without a flag (a short array) is hidden in that look.
    for (std::size_t i = 0; i < m_particleSystems.size(); ++i) {
        // A system gone since Start keeps its slot, so the others still match their flags.
        engine::ParticleSystem* ps = m_particleSystems[i].get();
        if (ps == nullptr)
            continue;
        // Flags {1, 0} with three systems show the first and hide the other two.
        const bool show = i < flags.size() && flags[i] != 0;
        ps->gameObject().SetActive(show);
    }
}

void FireVisualManager::SetHeatState() {
    m_heatState = true;
    m_ignitionState = false;
    m_extinguishState = false;
}

void FireVisualManager::SetIgnitionState() {
    m_heatState = false;
    m_ignitionState = true;
    m_extinguishState = false;
}

void FireVisualManager::SetExtingushState() {
    m_heatState = false;
    m_ignitionState = false;
    m_extinguishState = true;
}

}  // namespace fire
