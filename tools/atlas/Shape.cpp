/*
 * Builds closures that return the signed distance at a point, and combines them into larger
 * shapes. Primitives hold their geometry by value and combinators hold copies of the shapes passed
 * in, so a result does not depend on a caller's locals and a variable can be rebuilt from itself.
 * Minima and maxima keep the right sign but can understate the true distance away from an edge.
 */
#include "Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace atlas {

namespace {
float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}
}  // namespace

Shape Circle(Vec2 center, float radius) {
    return [=](Vec2 p) { return glm::length(p - center) - radius; };
}

Shape RoundedBox(Vec2 center, Vec2 half, float radius) {
    return [=](Vec2 p) {
        // Shrinks the box by the radius, then pushes the edge back out by it. With half 44 x 36
        // and radius 26, a point 44 to the right gives q = (26, -10) and 26 + 0 - 26 = 0.
        const Vec2 q = glm::abs(p - center) - half + Vec2(radius);
        return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}

Shape Capsule(Vec2 a, Vec2 b, float radius) {
    return [=](Vec2 p) {
        const Vec2 pa = p - a;
        const Vec2 ba = b - a;
        const float len2 = glm::dot(ba, ba);
        const float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
        return glm::length(pa - ba * h) - radius;
    };
}

Shape Polygon(std::vector<Vec2> v) {
    return [v = std::move(v)](Vec2 p) {
        const std::size_t n = v.size();
        // The list must hold at least one point. d stays squared until the single root at the end.
        float d = glm::dot(p - v[0], p - v[0]);
        bool inside = false;
        // j starts at the last point, which supplies the closing edge.
        for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const Vec2 e = v[j] - v[i];
            const Vec2 w = p - v[i];
            // Zero when neighbouring points coincide; the test below then avoids dividing by it.
            const float len2 = glm::dot(e, e);
            const Vec2 b =
                w - e * (len2 > 0 ? std::clamp(glm::dot(w, e) / len2, 0.0f, 1.0f) : 0.0f);
            d = std::min(d, glm::dot(b, b));
            // Even-odd crossing test for the sign.
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
                inside = !inside;
            }
        }
        return inside ? -std::sqrt(d) : std::sqrt(d);
    };
}

Shape Star(Vec2 center, int points, float outerRadius, float innerRadius, float rotationDegrees) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outerRadius : innerRadius;
        const float a = Radians(rotationDegrees - 90.0f + 180.0f * float(i) / float(points));
        v.push_back(center + r * Vec2(std::cos(a), std::sin(a)));
    }
    return Polygon(std::move(v));
}

Shape Ring(Vec2 center, float radius, float halfThickness) {
    return [=](Vec2 p) { return std::abs(glm::length(p - center) - radius) - halfThickness; };
}

Shape Arc(Vec2 center, float radius, float halfThickness, float directionDegrees,
          float halfAngleDegrees) {
    const float dir = Radians(directionDegrees);
    const float half = Radians(halfAngleDegrees);
    const Vec2 endA = center + radius * Vec2(std::cos(dir - half), std::sin(dir - half));
    const Vec2 endB = center + radius * Vec2(std::cos(dir + half), std::sin(dir + half));
    return [=](Vec2 p) {
        const Vec2 d = p - center;
        float angle = std::atan2(d.y, d.x) - dir;
        while (angle > std::numbers::pi_v<float>)
            angle -= 2 * std::numbers::pi_v<float>;
        // For direction 180, a point just above the left side has atan2 near -3.1, minus pi is
        // -6.24; adding 2 pi gives 0.04, inside the arc.
        while (angle < -std::numbers::pi_v<float>)
            angle += 2 * std::numbers::pi_v<float>;
        if (std::abs(angle) <= half)
            return std::abs(glm::length(d) - radius) - halfThickness;
        return std::min(glm::length(p - endA), glm::length(p - endB)) - halfThickness;
    };
}

Shape Union(Shape a, Shape b) {
    return [=](Vec2 p) { return std::min(a(p), b(p)); };
}

Shape SmoothUnion(Shape a, Shape b, float k) {
    return [=](Vec2 p) {
        const float da = a(p);
        const float db = b(p);
        // Blends only where the distances differ by less than k, which must not be zero. On equal
        // distances h is 0.5 and the edge moves out by k / 4.
        const float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.0f, 1.0f);
        return db + (da - db) * h - k * h * (1 - h);
    };
}

Shape Subtract(Shape a, Shape b) {
    return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}

Shape Intersect(Shape a, Shape b) {
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}

Shape Grow(Shape s, float amount) {
    return [=](Vec2 p) { return s(p) - amount; };
}

Shape Translate(Shape s, Vec2 offset) {
    return [=](Vec2 p) { return s(p - offset); };
}

Shape Rotate(Shape s, Vec2 center, float degrees) {
    // Turns the sampled point backwards, which turns the drawing forwards.
    const float a = -Radians(degrees);
    const float c = std::cos(a);
    const float si = std::sin(a);
    return [=](Vec2 p) {
        const Vec2 d = p - center;
        return s(center + Vec2(c * d.x - si * d.y, si * d.x + c * d.y));
    };
}

Shape Outline(Shape s, float halfWidth) {
    return [=](Vec2 p) { return std::abs(s(p)) - halfWidth; };
}

void AppendBezier(std::vector<Vec2>& points, Vec2 p0, Vec2 c0, Vec2 c1, Vec2 p1, int steps) {
    // Starts at 1 so that joined curves do not repeat their shared point; the caller adds p0.
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const float u = 1 - t;
        points.push_back(u * u * u * p0 + 3 * u * u * t * c0 + 3 * u * t * t * c1 + t * t * t * p1);
    }
}

}  // namespace atlas
