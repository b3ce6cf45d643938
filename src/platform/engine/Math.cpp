#include "Math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

constexpr float kDegrees = 57.29577951308232f;

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0)
        d += 360.0f;
    if (d >= 360.0f)
        d -= 360.0f;
    return d;
}

// glm::angleAxis, with an angle of exactly +0 answered without the trigonometry: sin(+0) is
// +0 and cos(+0) is 1 exactly, so the result has the same bits. Animated bones mostly turn
// about one axis, so most calls of EulerDegrees have two such angles.
[[gnu::always_inline]] inline Quaternion AngleAxis(float angle, const Vector3& axis) {
    const float half = angle * 0.5f;
    if (std::bit_cast<std::uint32_t>(half) == 0)
        return Quaternion(1.0f, axis * half);
    return Quaternion(std::cos(half), axis * std::sin(half));
}

}  // namespace

Quaternion EulerDegrees(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    const Quaternion qx = AngleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = AngleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = AngleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

Vector3 ToEulerDegrees(const Quaternion& rotation) {
    // R = Ry * Rx * Rz; glm matrices are column-major: m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0;
    float z = 0;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: x is ±90°, so only y ± z is defined; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kDegrees), Wrap360(y * kDegrees), Wrap360(z * kDegrees)};
}

float Lerp(float a, float b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float length = glm::length(forward);
    if (length < 1e-6f)
        return Quaternion(1, 0, 0, 0);
    const Vector3 f = forward / length;
    Vector3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // Looking along the up hint: any right vector perpendicular to f will do.
        right = glm::cross(std::abs(f.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, 1), f);
    }
    right = glm::normalize(right);
    const Vector3 u = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

}  // namespace engine
