/*
 * Works out which window pixels the device's screen covers and where two pixel rectangles overlap.
 */
#include "engine/display/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine::display {

PixelRect Intersect(PixelRect a, PixelRect b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect ScreenBand(int windowWidth, int windowHeight) {
  const int w = std::max(windowWidth, 1), h = std::max(windowHeight, 1);
  const double ratio = static_cast<double>(w) / h;
  if (!(ratio + 0.01 < 0.5625)) return {0, 0, w, h};
  // A 1080x2400 window has ratio 0.45, so the band is 1920 pixels high and starts at y 240.
  const int band = std::clamp(static_cast<int>(std::lround(w * 16.0 / 9.0)), 1, h);
  return {0, (h - band) / 2, w, band};
}

}  // namespace engine::display
