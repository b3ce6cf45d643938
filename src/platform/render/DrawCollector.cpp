/*
 * Flattens the scene tree into plain draw lists, recursing from each root with the world matrix
 * built so far. Enabled components of the drawable types add entries tagged with their object's
 * layer. There is no view culling here; mesh entries carry a bounding sphere so that a later pass
 * can do it.
 */
#include "DrawCollector.h"

#include <algorithm>
#include <cmath>

#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../particles/ParticleSystem.h"
#include "../physics/CharacterController.h"
#include "../terrain/Terrain.h"

namespace engine {

void SceneDraws::Clear() {
    meshes.clear();
    particles.clear();
    terrains.clear();
    shadows.clear();
}

void DrawCollector::Collect(Scene& scene, SceneDraws& out) {
    out.Clear();
    const Matrix4 identity(1);
    for (GameObject* root : scene.roots())
        Visit(*root, identity, out);
}

void DrawCollector::Visit(GameObject& object, const Matrix4& parentWorld, SceneDraws& out) {
    // An inactive object hides its whole subtree; template assets never reach here.
    if (!object.activeInHierarchy())
        return;
    const Transform& t = object.transform();
    // Applied right to left: scale, rotate, move, then the parent's matrix, so a child inherits
    // its parent's placement and scale.
    const Matrix4 world = parentWorld * glm::translate(Matrix4(1), t.localPosition()) *
                          glm::mat4_cast(t.localRotation()) *
                          glm::scale(Matrix4(1), t.localScale());
    const int layer = object.layer();
    for (const auto& component : object.components()) {
        if (!component->enabled())
            continue;
        const std::string_view type = component->typeName();
        if (type == MeshRenderer::kTypeName) {
            const auto& mesh = static_cast<const MeshRenderer&>(*component);
            MeshInstance instance;
            // Multiplied on the right, the offset is in local units and turns and scales with the
            // object.
            instance.model = world * glm::translate(Matrix4(1), mesh.center);
            instance.size = mesh.size;
            instance.shape = mesh.shape;
            instance.color = mesh.color;
            instance.emission = mesh.emission;
            instance.centre = Vector3(instance.model[3]);
            // The first three columns of world are the scaled local axes, so their lengths are the
            // scales, parents included.
            const float scale =
                std::max({glm::length(Vector3(world[0])), glm::length(Vector3(world[1])),
                          glm::length(Vector3(world[2]))});
            // Half the diagonal times the largest scale: a 1x1x1 box at scale 2 gives 0.5 * 1.73 *
            // 2 = 1.73.
            instance.radius = 0.5f * glm::length(mesh.size) * scale;
            instance.layer = layer;
            out.meshes.push_back(instance);
        } else if (type == ParticleSystem::kTypeName) {
            const auto& system = static_cast<const ParticleSystem&>(*component);
            if (system.particleCount() > 0)
                out.particles.push_back({&system, layer});
        } else if (type == Terrain::kTypeName) {
            out.terrains.push_back({static_cast<Terrain*>(component.get()), layer});
        } else if (type == CharacterController::kTypeName) {
            const auto& controller = static_cast<const CharacterController&>(*component);
            // Only the x axis sets the shadow's scale: radius 0.5 at x scale 2 gives 1.3 * 0.5 * 2
            // = 1.3.
            const float scale = glm::length(Vector3(world[0]));
            out.shadows.push_back({Vector3(world[3]), 1.3f * controller.radius() * scale, layer});
        }
    }
    const int children = t.childCount();
    for (int i = 0; i < children; ++i)
        Visit(t.GetChild(i).gameObject(), world, out);
}

}  // namespace engine
