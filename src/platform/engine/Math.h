#pragma once
// Vector and colour vocabulary of the engine: glm types under engine names.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;
/// RGBA, each channel in 0..1.
using Color = glm::vec4;

/// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last), as the
/// engine's scene files and the game's code expect.
Quaternion EulerDegrees(const Vector3& degrees);
/// The inverse of EulerDegrees: angles in degrees, each in [0, 360).
Vector3 ToEulerDegrees(const Quaternion& rotation);
/// Linear interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
/// Rotation whose forward (+z) looks along `forward`, with `up` as the up hint.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));

}  // namespace engine
