#include <gtest/gtest.h>

#include <vector>

#include "engine/display/Letterbox.h"

namespace {

using engine::display::PixelRect;
using engine::display::ScreenBand;

TEST(LetterboxTest, OnlyWindowsNarrowerThanTheLayoutGetBars) {
  struct Case {
    int w, h;
    PixelRect band;
  };
  const std::vector<Case> cases = {
      {540, 960, {0, 0, 540, 960}},      // exactly 9:16
      {1080, 1950, {0, 0, 1080, 1950}},  // 0.5538 + 0.01 is not below 0.5625
      {1080, 2160, {0, 120, 1080, 1920}},
      {540, 1200, {0, 120, 540, 960}},
      {1440, 3120, {0, 280, 1440, 2560}},
      {1920, 1080, {0, 0, 1920, 1080}},  // wider than the layout: the whole window
      {0, 0, {0, 0, 1, 1}},              // a window without size still gives a screen
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenBand(c.w, c.h), c.band) << c.w << "x" << c.h;
}

TEST(LetterboxTest, IntersectionsOfRectangles) {
  EXPECT_EQ(engine::display::Intersect({0, 0, 10, 10}, {5, 5, 10, 10}), (PixelRect{5, 5, 5, 5}));
  EXPECT_TRUE(engine::display::Intersect({0, 0, 10, 10}, {20, 20, 5, 5}).empty());
}

}  // namespace
