/*
 * Spreads fire between the nodes of one object, then removes or swaps the object when its fire is
 * over. Start fetches the combustion rate and tests the node list; Update does nothing for an
 * incomplete list, and otherwise runs the propagation step before the two end checks, so these
 * look at the nodes after their ForceUpdate calls. Heat from outside comes in through StartFire,
 * which lowers one node's hit points. Each end check acts once, held back afterwards by its own
 * flag, and adds to the scene's totals.
 */
#include "FireNodeChain.h"

#include <limits>

#include "FireManager.h"
#include "FireManagerLookup.h"
#include "FireNode.h"
#include "FireStatistics.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace fire {

void FireNodeChain::Fields(engine::FieldVisitor& v) {
    v.Field("m_firePropagationSpeed", m_firePropagationSpeed,
            {"resistance removed per second from each linked node of a burning node",
             "heat per second"});
    v.Field("m_fireNodes", m_fireNodes, {"every node of the object"});
    v.Field("m_destroyAfterFire", m_destroyAfterFire,
            {"destroy the object once every node has burnt out"});
    v.Field("m_replaceAfterFire", m_replaceAfterFire,
            {"replace the object once every node is clean"});
    v.Field("m_replacementMesh", m_replacementMesh, {"what replaces the object"});
}

void FireNodeChain::Start() {
    engine::Scene& scene = gameObject().scene();
    const TaggedManagerLookup tagged = FindTaggedFireManager(scene);
    FireManager* manager = tagged.manager;
    // With the tag defined there is no second search: a null `tagged.manager` then leaves the rate
    // at its default of 1.
    if (!tagged.tagDefined) {
        manager = FindAnyFireManager(scene);
        engine::Log::Warning("No 'Fire' tag set, looking for Fire Manager.");
    }
    if (manager != nullptr)
        m_combustionRateValue = manager->nodeCombustionRate();

    // One null entry stops Update for good, as nothing sets m_validChain back to true.
    for (const auto& node : m_fireNodes) {
        if (!node) {
            engine::Log::Error("Fire Node Chain on " + gameObject().name() +
                               " has missing Fire Nodes!");
            m_validChain = false;
            break;
        }
    }
}

void FireNodeChain::Update() {
    if (!m_validChain)
        return;
    PropagationStep();
    if (m_destroyAfterFire && !m_destroyedAlready)
        DestructionCheck();
    if (m_replaceAfterFire && !m_replacedAlready)
        ReplacementCheck();
}

void FireNodeChain::PropagationStep() {
    const float dt = engine::Time::deltaTime();
    for (const auto& nodeRef : m_fireNodes) {
        FireNode* node = nodeRef.get();
        if (node == nullptr)
            continue;
        if (node->isAlight()) {
            for (const auto& link : node->links()) {
                engine::GameObject* linked = link.get();
                if (linked == nullptr)
                    continue;
                FireNode* target = linked->GetComponent<FireNode>();
                if (target == nullptr)
                    continue;
                // Heat from several burning nodes adds up. The last step may overshoot: from 1 hit
                // point at speed 20 and a 0.1 s frame, setHP is handed -1.
                if (target->HP() > 0)
                    target->setHP(target->HP() - m_firePropagationSpeed * dt);
            }
        }
        // Comes right after this node's links were heated, so nodes later in the list are updated
        // with heat they got from earlier ones in the same frame.
        node->ForceUpdate();
    }
}

void FireNodeChain::StartFire(const engine::Vector3& firePoisition) {
    FireNode* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& nodeRef : m_fireNodes) {
        FireNode* node = nodeRef.get();
        if (node == nullptr)
            continue;
        const float d = glm::distance(node->transform().position(), firePoisition);
        if (nearest == nullptr || d < best) {
            nearest = node;
            best = d;
        }
    }
    if (nearest == nullptr)
        return;
    // One call is worth one frame of heat, so a caller repeats it while the heat lasts: rate 1 at
    // 0.02 s takes off 0.02.
    nearest->setHP(nearest->HP() - m_combustionRateValue * engine::Time::deltaTime());
}

void FireNodeChain::DestructionCheck() {
    // An empty list would pass the loop below and destroy the object at once.
    if (m_fireNodes.empty())
        return;
    for (const auto& nodeRef : m_fireNodes) {
        const FireNode* node = nodeRef.get();
        if (node == nullptr || node->fuel() > 0)
            return;
    }
    gameObject().scene().Destroy(gameObject());
    m_destroyedAlready = true;
    ++FireStatistics::Of(gameObject().scene()).objectsDestroyed;
}

void FireNodeChain::ReplacementCheck() {
    if (m_fireNodes.empty())
        return;
    for (const auto& nodeRef : m_fireNodes) {
        const FireNode* node = nodeRef.get();
        if (node == nullptr || !node->NodeConsumed())
            return;
    }
    engine::GameObject* replacement = m_replacementMesh.get();
    // Without a replacement the object stays, and the check runs again next frame.
    if (replacement == nullptr)
        return;
    // Read before Destroy, so that the replacement takes over the old object's pose.
    engine::Scene& scene = gameObject().scene();
    const engine::Vector3 position = transform().position();
    const engine::Quaternion rotation = transform().rotation();
    scene.Destroy(gameObject());
    scene.Instantiate(*replacement, position, rotation);
    m_replacedAlready = true;
    ++FireStatistics::Of(scene).objectsReplaced;
}

}  // namespace fire
