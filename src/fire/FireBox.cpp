/*
 * Spreads fire from a terrain cell to objects: an overlap query fills a reused buffer, and each
 * collider that passes the filters has its node chain started from the box's centre.
 */
#include "FireBox.h"

#include "FireNodeChain.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace fire {

void FireBox::Init(const engine::Vector3& position, std::string_view terrianName) {
    m_position = position;
    m_terrainName = std::string(terrianName);
}

void FireBox::DetectionTest() {
    const int found = engine::Physics::OverlapBox(m_position, m_radius, m_overlapOjects,
                                                  engine::Physics::kAllLayers);
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = m_overlapOjects[static_cast<std::size_t>(i)].get();
        if (collider == nullptr)
            continue;
        // The terrain is recognised by name alone, so any other object sharing that name is
        // skipped too.
        if (collider->name() == m_terrainName)
            continue;
        ActivePresentFireNodeChains(*collider);
    }
}

bool FireBox::ActivePresentFireNodeChains(engine::Collider& collider) {
    FireNodeChain* chain = collider.gameObject().GetComponent<FireNodeChain>();
    if (chain == nullptr)
        return false;
    // The chain receives the box's centre, not the collider's position.
    chain->StartFire(m_position);
    return true;
}

}  // namespace fire
