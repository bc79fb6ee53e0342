#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Borders of a nine-slice sprite, in pixels.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  friend constexpr bool operator==(SpriteBorder, SpriteBorder) = default;
};

// A picture by resource path: its size in pixels, the part of its texture it covers (one tile
// of a sheet, or the whole texture), nine-slice borders and, when known, its alpha for hit tests.
// Sprites are shared, immutable once made: images hold them by pointer, and two images showing
// the same sprite hold the same pointer.
class Sprite {
 public:
  // The sprite of "<path>.png" under the resources, made once per device; null when there is
  // no such picture.
  static std::shared_ptr<const Sprite> Load(const std::string& path);
  // A sprite made in code (art-less builds, tests, sheet tiles).
  static std::shared_ptr<Sprite> Create(std::string path, int width, int height);

  const std::string& path() const { return m_sPath; }
  // The last path component.
  std::string name() const;
  int width() const { return m_nWidth; }
  int height() const { return m_nHeight; }
  Rect textureRect() const { return m_textureRect; }
  void SetTextureRect(Rect rect) { m_textureRect = rect; }
  SpriteBorder border() const { return m_border; }
  void SetBorder(SpriteBorder border) { m_border = border; }
  // The colour an art-less sprite is drawn in, where its game tells kinds apart by colour; without
  // one the display picks a colour from its name.
  const std::optional<Color>& placeholderColor() const { return m_placeholderColor; }
  void SetPlaceholderColor(Color color) { m_placeholderColor = color; }

  // Alpha values 0..255, row by row from the bottom, width x height of them.
  void SetAlpha(std::vector<std::uint8_t> alpha);
  bool hasAlpha() const { return !m_alpha.empty(); }
  // Alpha 0..1 at a point of the sprite given in fractions of its size; 1 when not known.
  float AlphaAt(float u, float v) const;

 private:
  std::string m_sPath;
  int m_nWidth = 0;
  int m_nHeight = 0;
  Rect m_textureRect;
  SpriteBorder m_border;
  std::optional<Color> m_placeholderColor;
  std::vector<std::uint8_t> m_alpha;
};

}  // namespace engine::ui
