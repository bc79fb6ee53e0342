#pragma once

namespace engine::display {

// A rectangle of window pixels: origin at the top left, y down.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  friend constexpr bool operator==(PixelRect, PixelRect) = default;
};

PixelRect Intersect(PixelRect a, PixelRect b);

// The part of a window that the device's screen fills: the whole window, or a centred 9:16 band
// with empty bars above and below when the window is narrower than the 1080x1920 layout
// (width / height + 0.01 < 0.5625).
PixelRect ScreenBand(int windowWidth, int windowHeight);

}  // namespace engine::display
