#pragma once
// DrawCollector: one walk over the scene's active objects per frame that gathers what the world
// passes draw: primitive instances with their world matrices, particle systems, terrains and
// the feet of character controllers (for blob shadows). It reads the scene and changes nothing.
// The pointers it yields are valid only during the frame's draw.
#include <cstdint>
#include <vector>

#include "../engine/Math.h"
#include "../engine/MeshRenderer.h"

namespace engine {

class GameObject;
class ParticleSystem;
class Scene;
class Terrain;

struct MeshInstance {
    /// The object's world matrix with the renderer's centre offset applied.
    Matrix4 model{1};
    /// Local dimensions of the primitive (before the object's scale).
    Vector3 size{1, 1, 1};
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color{1, 1, 1, 1};
    float emission = 0;
    /// Bounding sphere in world space.
    Vector3 centre{0, 0, 0};
    float radius = 0;
    int layer = 0;
};

struct ParticleDraw {
    const ParticleSystem* system;
    int layer;
};

struct TerrainDraw {
    Terrain* terrain;
    int layer;
};

struct ShadowDraw {
    Vector3 feet;  // world position of the pivot
    float radius;
    int layer;
};

struct SceneDraws {
    std::vector<MeshInstance> meshes;
    std::vector<ParticleDraw> particles;
    std::vector<TerrainDraw> terrains;
    std::vector<ShadowDraw> shadows;
    void Clear();
};

class DrawCollector {
public:
    /// Replaces `out` with the scene's drawables (keeps its capacity from frame to frame).
    static void Collect(Scene& scene, SceneDraws& out);

private:
    static void Visit(GameObject& object, const Matrix4& parentWorld, SceneDraws& out);
};

}  // namespace engine
