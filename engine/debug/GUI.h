#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

// The immediate-mode debug GUI that developer overlays draw with from their OnGUI hook. It is
// headless: every call records what it drew for the frame, which a renderer can paint and a test
// can read. Coordinates are screen pixels with the origin at the top left, y down.
namespace engine::debug {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct GUIStyle {
  std::string name;
  int fontSize = 0;  // 0: the renderer's default size
};

// Styles are shared by reference, as in the engines the game was written for: changing a style of
// the current skin changes it for everyone drawing with that skin.
struct GUISkin {
  std::string name = "default";
  GUIStyle box{"box"};
  GUIStyle label{"label"};
  GUIStyle button{"button"};
};

struct GUIDrawCommand {
  enum class Kind { Label, Button };
  Kind kind = Kind::Label;
  Rect rect;
  std::string text;
  GUIStyle style;  // as it was when drawn
};

// The GUI's state on one device, kept in its registry.
class GUIState {
 private:
  friend class GUI;
  std::shared_ptr<GUISkin> m_defaultSkin = std::make_shared<GUISkin>();
  std::shared_ptr<GUISkin> m_current = m_defaultSkin;
  std::vector<GUIDrawCommand> m_commands;
  std::uint64_t m_nFrame = 0;
};

class GUI {
 public:
  GUI() = delete;

  // The skin in use; each frame starts with the device's default skin.
  static GUISkin& skin();
  // A null skin goes back to the default one.
  static void SetSkin(std::shared_ptr<GUISkin> skin);

  static void Label(const Rect& rect, std::string_view text);
  static void Label(const Rect& rect, std::string_view text, const GUIStyle& style);
  // True in the frame in which a click landed inside the rectangle.
  static bool Button(const Rect& rect, std::string_view text);
  static bool Button(const Rect& rect, std::string_view text, const GUIStyle& style);

  // What the current frame has drawn so far, in drawing order; empty once a new frame has begun
  // without drawing.
  static const std::vector<GUIDrawCommand>& DrawnThisFrame();

 private:
  static GUIState& CurrentState();
};

}  // namespace engine::debug
