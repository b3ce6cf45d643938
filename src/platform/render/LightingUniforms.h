#pragma once
// LightingUniforms: the locations of the shared lighting uniforms of one program, and how to
// fill them for a view (private to the renderer).
#include "Gl.h"
#include "RenderSettings.h"
#include "ShaderProgram.h"
#include "ViewParams.h"

namespace engine {

class LightingUniforms {
public:
    LightingUniforms() = default;
    explicit LightingUniforms(const ShaderProgram& program);
    /// Sets them on the program in use.
    void Set(const ViewParams& view, const RenderSettings& settings) const;

private:
    GLint lightDir_ = -1, lightColor_ = -1, ambientSky_ = -1, ambientGround_ = -1;
    GLint cameraPos_ = -1, fogColor_ = -1, fog_ = -1;
};

}  // namespace engine
