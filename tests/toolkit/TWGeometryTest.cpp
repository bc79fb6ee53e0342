/*
 * Checks the 2D line helpers against small hand-computed cases, including touching, parallel and
 * vertical lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toolkit/TWGeometry.h"

namespace {

using engine::Vector2;

TEST(TWGeometryTest, SegmentIntersectionCountsEndPointsButNotStartPoints) {
  // An end point counts and a start point does not, so a line passing through the joint of two
  // chained segments is counted once. For example, (1,1) as the second segment's end crosses, but
  // as its start it does not.
  struct Case {
    const char* what;
    Vector2 v1a, v1b, v2a, v2b;
    bool crosses;
    Vector2 at;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"diagonals cross in the middle", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
      {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {}},
      {"collinear", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
      {"degenerate first segment", {1, 1}, {1, 1}, {0, 2}, {2, 0}, false, {}},
      {"meet at the second segment's start", {0, 0}, {2, 2}, {1, 1}, {2, 0}, false, {}},
      {"meet at the second segment's end", {0, 0}, {2, 2}, {2, 0}, {1, 1}, true, {1, 1}},
      {"meet at the first segment's start", {1, 1}, {2, 2}, {0, 2}, {2, 0}, false, {}},
      {"meet at the first segment's end", {0, 0}, {1, 1}, {0, 2}, {2, 0}, true, {1, 1}},
      {"crossing beyond the first segment", {0, 0}, {0.5f, 0.5f}, {0, 2}, {2, 0}, false, {}},
      {"crossing beyond the second segment", {0, 0}, {2, 2}, {0, 4}, {1, 3}, false, {}},
      {"not a number", {0, 0}, {nan, 2}, {0, 2}, {2, 0}, false, {}},
  };
  for (const Case& c : cases) {
    // A value no case produces, which shows that the output is left unwritten when there is no
    // crossing.
    const Vector2 untouched{-7, -7};
    Vector2 vInter = untouched;
    EXPECT_EQ(TWGeometry::ComputeSegmentIntersection(c.v1a, c.v1b, c.v2a, c.v2b, vInter), c.crosses) << c.what;
    EXPECT_EQ(vInter, c.crosses ? c.at : untouched) << c.what;
  }
}

TEST(TWGeometryTest, LineEquationAndVerticalLine) {
  float a = -1, b = -1;
  // Slope (6 - 2) / (3 - 1) = 2 and intercept 2 - 2 * 1 = 0. Equal x values would divide by zero;
  // the result is then slope 0 and the first point's y.
  TWGeometry::ComputeLineEquation({1, 2}, {3, 6}, a, b);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 0.0f);
  TWGeometry::ComputeLineEquation({4, 5}, {4, 9}, a, b);
  EXPECT_EQ(a, 0.0f) << "same x: no slope";
  EXPECT_EQ(b, 5.0f);

  Vector2 vInter;
  // Arguments are slope, intercept and the vertical line's x: y = 2 * 3 + 1 = 7.
  TWGeometry::ComputeSegmentIntersectionWithVerticalLine(2, 1, 3, vInter);
  EXPECT_EQ(vInter, Vector2(3, 7));
}

}  // namespace
