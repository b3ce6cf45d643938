/*
 * Looks up the shared lighting uniforms of a program once and later fills them from the view and
 * the settings, so drawing needs no lookups by name.
 */
#include "LightingUniforms.h"

namespace engine {

LightingUniforms::LightingUniforms(const ShaderProgram& program)
    : lightDir_(program.Uniform("u_lightDir")),
      lightColor_(program.Uniform("u_lightColor")),
      ambientSky_(program.Uniform("u_ambientSky")),
      ambientGround_(program.Uniform("u_ambientGround")),
      cameraPos_(program.Uniform("u_cameraPos")),
      fogColor_(program.Uniform("u_fogColor")),
      fog_(program.Uniform("u_fog")) {}

// glUniform calls write to the program in use, so it must be bound first; GL ignores a location of
// -1.
void LightingUniforms::Set(const ViewParams& view, const RenderSettings& settings) const {
    Vector3 direction = settings.lightDirection;
    // Normalizing a zero vector would put NaN into the shader, so light then falls straight down.
    direction = glm::length(direction) > 0 ? glm::normalize(direction) : Vector3(0, -1, 0);
    glUniform3f(lightDir_, direction.x, direction.y, direction.z);
    glUniform3f(lightColor_, settings.lightColor.r, settings.lightColor.g, settings.lightColor.b);
    glUniform3f(ambientSky_, settings.ambientSky.r, settings.ambientSky.g, settings.ambientSky.b);
    glUniform3f(ambientGround_, settings.ambientGround.r, settings.ambientGround.g,
                settings.ambientGround.b);
    glUniform3f(cameraPos_, view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
    glUniform3f(fogColor_, view.fogColor.r, view.fogColor.g, view.fogColor.b);
    glUniform2f(fog_, view.fogStart, view.fogEnd);
}

}  // namespace engine
