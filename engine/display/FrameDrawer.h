#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/display/Letterbox.h"
#include "engine/display/Painter.h"
#include "engine/display/TextLayout.h"

namespace engine {
class Context;
class Renderer;
class Transform;
namespace ui {
class Canvas;
class Graphic;
class Image;
class TextGraphic;
}  // namespace ui
}  // namespace engine

namespace engine::display {

// Pixels of a world sprite per world unit: the mini-games lay their worlds out in pixels of the
// 1080x1920 reference screen, and size their colliders from their sprites, one unit per pixel.
constexpr float kPixelsPerUnit = 1;

// The inks of a text left at its default colour: dark over light, light over dark.
constexpr Color kDarkInk{0.1f, 0.09f, 0.12f, 1};
constexpr Color kLightInk{1, 1, 1, 1};
// WCAG 2 relative luminance of a colour's red, green and blue, and the contrast ratio of two.
float RelativeLuminance(Color c);
float ContrastRatio(Color a, Color b);
// The ink of more contrast over a backdrop.
Color InkOver(Color backdrop);

// The colour an art-less sprite is drawn in, from its name (one name, one colour) unless the
// sprite carries its own placeholder colour, multiplied by the colour its image or renderer asks
// for.
Color PlaceholderTint(std::string_view spriteName);

// Draws a device's frame as the model holds it after the frame, reading and never changing it:
// the 2D scene through the main camera (renderers by sorting order, then farthest first; line and
// triangle meshes; a sparkle for each playing particle effect), then every canvas in draw order
// (images with their colour, fill and sprite placeholder; texts with their markup, alignment,
// wrapping and typing limit; masks and scroll views as clip rectangles; canvas-group alpha;
// outlines). The device's screen is the band of the window given.
class FrameDrawer {
 public:
  struct Stats {
    int graphics = 0;   // UI graphics drawn
    int renderers = 0;  // scene renderers drawn
    int texts = 0;      // text pieces drawn
  };

  // A scene renderer as the last frame drew it: the window pixels its quad or mesh covers.
  struct DrawnRenderer {
    const Renderer* renderer = nullptr;
    PixelRect bounds;
  };

  void Draw(Context& device, IPainter& painter, PixelRect band);
  const Stats& stats() const { return m_stats; }
  // For tests that hold what is drawn against what can be hit.
  const std::vector<DrawnRenderer>& drawnRenderers() const { return m_drawn; }

 private:
  struct Frame;
  struct CachedText {
    std::string source;
    float fontSize = 0, wrap = 0;
    Vector2 rectSize;
    int anchor = 0, maxVisible = 0;
    bool rich = false;
    TextBlock block;
    std::uint64_t usedIn = 0;
  };

  void DrawScene(Frame& frame);
  void DrawCanvases(Frame& frame);
  void DrawGraphic(Frame& frame, const ui::Graphic& graphic, const ui::Canvas& canvas);
  void DrawImage(Frame& frame, const ui::Image& image, const ui::Canvas& canvas, Color color);
  void DrawText(Frame& frame, const ui::TextGraphic& text, const ui::Canvas& canvas, Color color);
  const TextBlock& LayoutFor(const ui::TextGraphic& text, const IFontMetrics& metrics);
  PixelRect ClipOf(Frame& frame, const Transform* transform);

  std::unordered_map<const ui::TextGraphic*, CachedText> m_texts;
  std::uint64_t m_frame = 0;
  Stats m_stats;
  std::vector<DrawnRenderer> m_drawn;
};

}  // namespace engine::display
