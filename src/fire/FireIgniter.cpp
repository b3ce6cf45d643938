/*
 * Turns an object's first collision into a burning grid. Start first brings both grid sizes to at
 * least 1; the collision handler then lets a single contact through to OnCollision, which builds a
 * separate object and hands its grid the template, the position and the sizes.
 */
#include "FireIgniter.h"

#include <cstdlib>

#include "FireGrassRemover.h"
#include "FireGrid.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace fire {

void FireIgniter::Fields(engine::FieldVisitor& v) {
    v.Field("m_gridWidth", m_gridWidth, {"width of the fire grid to build", "cells"});
    v.Field("m_gridHeight", m_gridHeight, {"height of the fire grid to build", "cells"});
    v.Field("m_firePrefab", m_firePrefab,
            {"the fire template the grid's cells show when they burn"});
    v.Field("m_destroyOnCollision", m_destroyOnCollision,
            {"destroy the igniter once it has started its fire"});
}

void FireIgniter::Start() {
    if (!m_firePrefab)
        engine::Log::Error("No Fire Prefab set on Fire Igniter.");
    // A negative size counts by its magnitude and zero becomes one cell, so -4 by 0 gives a 4 by 1
    // grid.
    m_gridWidth = std::abs(m_gridWidth);
    m_gridHeight = std::abs(m_gridHeight);
    if (m_gridWidth == 0)
        m_gridWidth = 1;
    if (m_gridHeight == 0)
        m_gridHeight = 1;
}

void FireIgniter::OnCollisionEnter(const engine::Collision& collision) {
    (void)collision;
    // The guard sits here and not in OnCollision, which starts another fire each time it is called
    // directly.
    if (m_fireIgnited)
        return;
    OnCollision();
    m_fireIgnited = true;
    if (m_destroyOnCollision)
        Destroy();
}

void FireIgniter::OnCollision() {
    // The grid gets an object of its own, so the fire outlives an igniter that destroys itself.
    engine::GameObject& object = gameObject().scene().CreateGameObject("FireGrid");
    FireGrid& grid = object.AddComponent<FireGrid>();
    object.AddComponent<FireGrassRemover>();
    grid.IgniterUpdate(m_firePrefab, transform().position(), m_gridWidth, m_gridHeight);
}

void FireIgniter::Destroy() {
    gameObject().scene().Destroy(gameObject());
}

}  // namespace fire
