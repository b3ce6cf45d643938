#pragma once
// ParticlePass: every live particle as a camera-facing billboard, sorted back to front and
// drawn in one instanced call (private to the renderer). The look follows the system's settings:
// warm particles that rise or float burn as flames, small opaque ones that fall tumble as paper
// chips (confetti), small bright ones that drift up sparkle, the rest are soft puffs (smoke,
// water).
#include <span>
#include <vector>

#include "DrawCollector.h"
#include "Gl.h"
#include "ShaderProgram.h"
#include "ViewParams.h"

namespace engine {

class ParticlePass {
public:
    ParticlePass();
    void Destroy(bool contextAlive);
    /// Returns how many particles were drawn.
    int Draw(std::span<const ParticleDraw> systems, std::span<const ShadowDraw> shadows,
             const ViewParams& view, bool drawShadows);
    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

    enum Style { kPuff = 0, kFlame = 1, kChip = 2, kSpark = 3 };
    /// How particles of this start colour, size and gravity look.
    static int StyleFor(const Color& startColor, float startSize, float gravityModifier);

private:
    struct Sprite {
        Vector3 position;
        float size;
        Color color;
        float seed;
        float style;
        float age;
        float depth;
    };
    void DrawSprites(std::span<const Sprite> sprites, bool flat);

    ShaderProgram program_;
    GLint viewProjection_ = -1, right_ = -1, up_ = -1, time_ = -1, flat_ = -1;
    GLint eye_ = -1, forward_ = -1, maxSize_ = -1;
    GLuint vao_ = 0, corners_ = 0, instances_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Sprite> sprites_;
    std::vector<float> staging_;
    int drawCalls_ = 0;
};

}  // namespace engine
