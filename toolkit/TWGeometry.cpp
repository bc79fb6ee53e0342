/*
 * Finds crossing points and line equations in the plane; each function works from its arguments
 * alone.
 */
#include "toolkit/TWGeometry.h"

namespace {
float Cross(engine::Vector2 p, engine::Vector2 q) { return p.x * q.y - p.y * q.x; }
}  // namespace

bool TWGeometry::ComputeSegmentIntersection(engine::Vector2 v1a, engine::Vector2 v1b, engine::Vector2 v2a,
                                            engine::Vector2 v2b, engine::Vector2& vInter) {
  const engine::Vector2 d1 = v1b - v1a;
  const engine::Vector2 d2 = v2b - v2a;
  const float e = Cross(d1, d2);
  if (e == 0.0f) return false;  // parallel or degenerate
  const engine::Vector2 gap = v2a - v1a;
  // t and u are the fractions along the first and second segment. For (0,0)-(2,0) and
  // (1,-1)-(1,1), e is 4 and both are 2 / 4 = 0.5, so the point is (1,0).
  const float t = Cross(gap, d2) / e;
  if (!(t <= 1.0f)) return false;  // beyond the first segment, or not a number
  const float u = Cross(gap, d1) / e;
  if (!(u > 0.0f && u <= 1.0f && t > 0.0f)) return false;
  vInter = v1a + d1 * t;
  return true;
}

void TWGeometry::ComputeLineEquation(engine::Vector2 va, engine::Vector2 vb, float& a, float& b) {
  a = va.x == vb.x ? 0.0f : (vb.y - va.y) / (vb.x - va.x);
  b = va.y - a * va.x;
}

void TWGeometry::ComputeSegmentIntersectionWithVerticalLine(float a, float b, float fX, engine::Vector2& vInter) {
  vInter = engine::Vector2(fX, a * fX + b);
}
