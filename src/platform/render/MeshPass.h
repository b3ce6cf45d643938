#pragma once
// MeshPass: draws MeshRenderer primitives, instanced: one draw call per shape and detail level
// for the opaque ones, and back-to-front runs for the see-through ones (private to the
// renderer). Meshes are built once; instance data streams through one buffer.
#include <array>
#include <span>
#include <vector>

#include "DrawCollector.h"
#include "Gl.h"
#include "LightingUniforms.h"
#include "RenderSettings.h"
#include "ShaderProgram.h"
#include "ViewParams.h"

namespace engine {

class MeshPass {
public:
    enum class Kind { Opaque, Transparent };

    MeshPass();
    /// Frees the GL objects (contextAlive) or forgets them (the context took them along).
    void Destroy(bool contextAlive);

    /// Draws the instances of one kind that the view sees; returns how many were drawn.
    int Draw(std::span<const MeshInstance> instances, const ViewParams& view,
             const RenderSettings& settings, Kind kind);
    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

private:
    static constexpr int kShapes = 6;
    static constexpr int kDetails = 2;  // 0 near, 1 far
    struct Range {
        GLsizei count = 0;
        GLsizei firstIndex = 0;
    };
    struct Item {
        const MeshInstance* instance;
        int range;  // shape * kDetails + detail
        float depth;
    };
    void Upload(std::span<const Item> items);
    void DrawRun(int range, int firstInstance, int count);

    ShaderProgram program_;
    LightingUniforms lighting_;
    GLint viewProjection_ = -1;
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0, instances_ = 0;
    std::size_t instanceCapacity_ = 0;  // bytes allocated in instances_
    std::array<Range, kShapes * kDetails> ranges_{};
    std::vector<Item> items_;
    std::vector<float> staging_;
    int drawCalls_ = 0;
};

}  // namespace engine
