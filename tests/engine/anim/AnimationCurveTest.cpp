#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurveTest, HermiteBetweenKeysAndClampedOutside) {
  // A roulette turn: 0 to 1800 degrees over 3 s, flat at both ends.
  const AnimationCurve roulette{{0, 0, 0, 0}, {3, 1800, 0, 0}};
  // A slope of 2 leaving the first key, 0 arriving at the second: h10 * dt * 2 adds a bulge.
  const AnimationCurve bulge{{0, 0, 0, 2}, {1, 1, 0, 0}};
  const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 30);
  // An arrival that overshoots its end and settles: a steep start carries past 1.
  const AnimationCurve arrival{{0, 0, 0, 4}, {1, 1, 0, 0}};
  // An in-tangent against the way in arrives from above the end value.
  const AnimationCurve dip{{0, 0, 0, 0}, {1, 1, -3, 0}};
  // Tangents of different keys on each side of a middle key, over a span of 2 s.
  const AnimationCurve kink{{0, 0, 0, 0}, {2, 1, 1, 2}, {4, 0, 0, 0}};
  struct Case {
    const AnimationCurve* curve;
    float time;
    float expected;
  };
  const std::vector<Case> cases = {
      {&roulette, -1, 0},
      {&roulette, 0, 0},
      {&roulette, 1.5f, 900},
      {&roulette, 0.75f, 1800 * 0.15625f},
      {&roulette, 3, 1800},
      {&roulette, 99, 1800},
      {&bulge, 0.5f, 0.75f},
      {&line, 2, 20},
      {&line, 1.5f, 15},
      {&line, 0, 10},
      {&line, 5, 30},
      // h10 x dt x 4 + h01: 0.046875 x 4 + 0.84375 past the end value.
      {&arrival, 0.75f, 1.03125f},
      {&arrival, 0.5f, 1},
      {&arrival, 1, 1},
      {&arrival, -2, 0},
      {&arrival, 3, 1},
      // h01 + h11 x dt x -3: 0.5 + 0.375.
      {&dip, 0.5f, 0.875f},
      // Before the middle key its in-tangent 1 acts (x dt 2), after it its out-tangent 2.
      {&kink, 1, 0.5f - 0.125f * 2 * 1},
      {&kink, 3, 0.5f + 0.125f * 2 * 2},
      {&kink, 2, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.time), c.expected, 1e-3) << "t=" << c.time;
  float highest = 0;
  for (int i = 0; i <= 100; ++i) highest = std::max(highest, arrival.Evaluate(static_cast<float>(i) / 100));
  EXPECT_GT(highest, 1.03f) << "tangents may carry a curve past its keys' values";
}

TEST(AnimationCurveTest, StepsEdgesAndBadTimes) {
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve step{{0, 1, 0, inf}, {1, 5, 0, 0}};
  EXPECT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_EQ(step.Evaluate(1), 5);
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
  EXPECT_EQ(AnimationCurve({{2, 7, 0, 0}}).Evaluate(-5), 7);
  const AnimationCurve unsorted{{2, 20, 0, 0}, {0, 0, 0, 0}};
  EXPECT_NEAR(unsorted.Evaluate(1), 10, 1e-4);
  EXPECT_EQ(unsorted.Evaluate(std::nanf("")), 0) << "NaN reads as before the first key, never a search with it";
}

TEST(AnimationCurveTest, AddKeyKeepsOrderAndReplacesAKeyAtTheSameTime) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey({1, 1, 0, 0}), 0);
  EXPECT_EQ(c.AddKey({0, 0, 0, 0}), 0);
  EXPECT_EQ(c.AddKey({1, 3, 0, 0}), 1);
  ASSERT_EQ(c.length(), 2);
  EXPECT_EQ(c.keys()[1].value, 3);
  EXPECT_EQ(c.lastTime(), 1);
}

}  // namespace
