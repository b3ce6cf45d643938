#pragma once
// Shapes as signed distance functions over image pixels (origin top-left, y down): negative
// inside, positive outside, in pixels. Distances give anti-aliased edges, outlines, glows and
// shadows from one description.
#include <functional>
#include <vector>

#include "Color.h"

namespace atlas {

using Shape = std::function<float(Vec2)>;

Shape Circle(Vec2 center, float radius);
/// A box of half size `half` with corners rounded by `radius`.
Shape RoundedBox(Vec2 center, Vec2 half, float radius);
/// A segment with round ends, `radius` thick on each side.
Shape Capsule(Vec2 a, Vec2 b, float radius);
/// A closed polygon (any winding).
Shape Polygon(std::vector<Vec2> points);
/// A star with `points` tips between the outer and inner radius; the first tip points up.
Shape Star(Vec2 center, int points, float outerRadius, float innerRadius,
           float rotationDegrees = 0);
/// A ring of the given radius and half thickness.
Shape Ring(Vec2 center, float radius, float halfThickness);
/// The part of a ring within `halfAngleDegrees` of `directionDegrees` (0 = right, 90 = down).
Shape Arc(Vec2 center, float radius, float halfThickness, float directionDegrees,
          float halfAngleDegrees);

Shape Union(Shape a, Shape b);
Shape SmoothUnion(Shape a, Shape b, float k);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
/// Grows (positive) or shrinks (negative) a shape by `amount` pixels.
Shape Grow(Shape s, float amount);
Shape Translate(Shape s, Vec2 offset);
/// Rotates the shape about `center` by degrees (clockwise on screen).
Shape Rotate(Shape s, Vec2 center, float degrees);
/// The outline band of a shape, `halfWidth` on each side of its edge.
Shape Outline(Shape s, float halfWidth);

/// Points along a cubic Bezier curve (excluding the first point).
void AppendBezier(std::vector<Vec2>& points, Vec2 p0, Vec2 c0, Vec2 c1, Vec2 p1, int steps = 24);

}  // namespace atlas
