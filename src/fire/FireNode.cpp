/*
 * Takes a burnable point from waiting through alight to burnt out, one step per Update or
 * ForceUpdate. Heat resistance of 0 or less, or the just-started flag set from outside, ignites
 * it, and each step then burns fuel by frame time. Start has to run first, because the burn rate
 * is 0 until then and no fuel would be used.
 */
#include "FireNode.h"

#include "FireManager.h"
#include "FireManagerLookup.h"
#include "FireStatistics.h"
#include "FireVisualManager.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace fire {

void FireNode::Fields(engine::FieldVisitor& v) {
    v.Field("m_fire", m_fire, {"the flames template; once the node ignites, its flames instance"});
    v.Field("m_links", m_links, {"objects carrying the nodes this node heats while it burns"});
    v.Field("m_HP", m_HP, {"heat resistance left; the node ignites at 0 or less", "heat"});
    v.Field("m_fuel", m_fuel, {"fuel left; the node goes out at 0 or less", "fuel"});
}

void FireNode::Start() {
    engine::Scene& scene = gameObject().scene();
    const TaggedManagerLookup tagged = FindTaggedFireManager(scene);
    // The scene-wide search is used only when the tag is undefined; a defined tag that leads to no
    // manager gives the fallback values below.
    FireManager* manager = tagged.tagDefined ? tagged.manager : FindAnyFireManager(scene);
    if (manager != nullptr) {
        // With 50 fuel, a threshold of 0.2 and a rate of 5, the flames begin to die down after
        // about 8 seconds, at 10 fuel, and the node is out after 10.
        m_extinguishThreshold = m_fuel * manager->visualExtinguishThreshold();
        m_combustionRateValue = manager->nodeCombustionRate();
    } else {
        m_combustionRateValue = 1;
        // A threshold equal to the full fuel puts the flames in their extinguish state from the
        // first step that burns any.
        m_extinguishThreshold = m_fuel;
    }
}

void FireNode::Update() {
    NodeStep();
}

// This uses up a full frame's fuel, so calling it in a frame where Update also runs burns twice as
// much.
void FireNode::ForceUpdate() {
    NodeStep();
}

void FireNode::InstantiateFire(const engine::Vector3& position,
                               const engine::Ref<engine::GameObject>& Fire) {
    if (!m_fireJustStarted)
        return;
    // Without a flames template the node burns unseen.
    if (engine::GameObject* prefab = Fire.get()) {
        m_fire =
            &gameObject().scene().Instantiate(*prefab, position, engine::Quaternion(1, 0, 0, 0));
        m_fireSpawned = true;
    }
    m_isAlight = true;
}

void FireNode::NodeStep() {
    if (m_HP <= 0 && !m_isAlight)
        m_fireJustStarted = true;

    // A burnt-out node can still have no heat resistance, which sets the flag again on each step;
    // m_extingushed is what prevents a second fire.
    if (m_fireJustStarted && !m_extingushed) {
        InstantiateFire(transform().position(), m_fire);
        m_fireJustStarted = false;
        if (!m_visualMgr && m_fireSpawned) {
            if (engine::GameObject* flames = m_fire.get())
                m_visualMgr = flames->GetComponent<FireVisualManager>();
        }
        if (FireVisualManager* visual = m_visualMgr.get())
            visual->SetIgnitionState();
    }

    if (!m_isAlight)
        return;
    m_fireJustStarted = false;
    m_fuel -= m_combustionRateValue * engine::Time::deltaTime();
    if (m_fuel < m_extinguishThreshold) {
        if (FireVisualManager* visual = m_visualMgr.get())
            visual->SetExtingushState();
    }
    if (m_fuel <= 0) {
        m_isAlight = false;
        m_extingushed = true;
        if (m_fireSpawned) {
            if (engine::GameObject* flames = m_fire.get())
                gameObject().scene().Destroy(*flames);
        }
        m_clean = true;
        ++FireStatistics::Of(gameObject().scene()).nodesBurntOut;
    }
}

}  // namespace fire
