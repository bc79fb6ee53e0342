#pragma once

#include "engine/Math.h"

// Plane geometry in single precision.
class TWGeometry {
 public:
  // Whether segment v1a-v1b crosses segment v2a-v2b; each segment counts its end point and not its
  // start point. vInter receives the crossing point, and is left unchanged when there is none.
  static bool ComputeSegmentIntersection(engine::Vector2 v1a, engine::Vector2 v1b, engine::Vector2 v2a,
                                         engine::Vector2 v2b, engine::Vector2& vInter);
  // The line y = a.x + b through va and vb; a = 0 when both have the same x.
  static void ComputeLineEquation(engine::Vector2 va, engine::Vector2 vb, float& a, float& b);
  static void ComputeSegmentIntersectionWithVerticalLine(float a, float b, float fX, engine::Vector2& vInter);
};
