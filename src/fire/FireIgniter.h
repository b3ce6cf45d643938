#pragma once
// FireIgniter: starts a terrain fire: on its object's first contact it sets up a new fire grid
// (with its grass remover) where it is. An igniter starts at most one fire.
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace fire {

class FireIgniter final : public engine::ComponentOf<FireIgniter> {
public:
    static constexpr std::string_view kTypeName = "FireIgniter";
    void Fields(engine::FieldVisitor& visitor) override;

    /// Reports a missing fire template; makes the grid size positive.
    void Start() override;
    /// The first contact starts the fire; later ones do nothing.
    void OnCollisionEnter(const engine::Collision& collision) override;
    /// Starts a fire at the igniter's position now: a new root object "FireGrid" with a
    /// FireGrid and a FireGrassRemover, configured through IgniterUpdate.
    void OnCollision();

    bool fireIgnited() const { return m_fireIgnited; }

    // Settings (the igniter template sets them).
    int m_gridWidth = 10;
    int m_gridHeight = 10;
    engine::Ref<engine::GameObject> m_firePrefab;
    bool m_destroyOnCollision = false;

private:
    void Destroy();

    bool m_fireIgnited = false;
};

}  // namespace fire
