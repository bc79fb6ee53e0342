#pragma once

#include <span>
#include <string_view>

#include "engine/Math.h"
#include "engine/display/Letterbox.h"
#include "engine/display/TextLayout.h"

namespace engine::display {

// A corner of a triangle in window pixels (y down) with its colour.
struct Vertex {
  Vector2 position;
  Color color;
};

// What the frame drawer draws with: a window's renderer, or a recorder in tests and benchmarks.
// Colours are straight (not premultiplied) and blend over what is already there.
class IPainter {
 public:
  virtual ~IPainter() = default;
  // Cuts everything drawn afterwards to the rectangle.
  virtual void SetClip(const PixelRect& clip) = 0;
  // Triangles, three indices into the vertices each.
  virtual void FillTriangles(std::span<const Vertex> vertices, std::span<const int> indices) = 0;
  // One line of text with its top left at a window pixel, at a size in pixels.
  virtual void DrawText(std::string_view utf8, Vector2 topLeft, float pixelSize, bool bold, bool italic,
                        Color color) = 0;
  // The font the texts are drawn with, in the units of the size asked for.
  virtual const IFontMetrics& metrics() const = 0;
};

}  // namespace engine::display
