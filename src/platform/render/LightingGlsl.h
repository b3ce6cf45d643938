#pragma once
// The GLSL shared by the lit world shaders (private to the renderer): a directional light with
// hemisphere ambient, a soft rim and distance fog towards the camera's background colour.
namespace engine::glsl {

inline constexpr const char* kLighting = R"(
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform vec2 u_fog;  // start, end

vec3 Light(vec3 albedo, vec3 n, vec3 world) {
    float ndl = max(dot(n, -u_lightDir), 0.0);
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    vec3 viewDir = normalize(u_cameraPos - world);
    float rim = pow(1.0 - max(dot(n, viewDir), 0.0), 4.0) * 0.18;
    vec3 h = normalize(viewDir - u_lightDir);
    float specular = pow(max(dot(n, h), 0.0), 24.0) * 0.12;
    return albedo * (ambient + u_lightColor * ndl) + vec3(rim + specular) * u_lightColor;
}

// Ground and grass: no highlights (cheaper, and soil does not shine).
vec3 LightMatte(vec3 albedo, vec3 n) {
    float ndl = max(dot(n, -u_lightDir), 0.0);
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    return albedo * (ambient + u_lightColor * ndl);
}

vec3 Fog(vec3 color, vec3 world) {
    if (u_fog.y <= u_fog.x) return color;
    float d = distance(world, u_cameraPos);
    float f = clamp((d - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
    return mix(color, u_fogColor, f * f * (3.0 - 2.0 * f));
}
)";

}  // namespace engine::glsl
