#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace engine::display {

// The font a text is measured and drawn with, in the units of the size asked for.
class IFontMetrics {
 public:
  virtual ~IFontMetrics() = default;
  virtual float Advance(std::string_view utf8, float size, bool bold) const = 0;
  virtual float LineHeight(float size) const = 0;
};

// A stretch of one line drawn in one style: characters, or one inline sprite (a square of its
// font size).
struct TextPiece {
  std::string text;
  int spriteIndex = -1;
  std::optional<Color> color;
  bool bold = false, italic = false;
  float size = 0;
  // Top left, from the top left of the text's rectangle once aligned (y down), and extent.
  float x = 0, y = 0, width = 0, height = 0;
  int line = 0;
  int firstGlyph = 0;  // index of its first glyph in the whole text
};

struct TextBlock {
  std::vector<TextPiece> pieces;
  std::vector<float> lineWidths;
  Vector2 size;
};

// Lines of the runs at a font size: broken at line feeds and, with wrapWidth > 0, between words
// so that no line is wider (a word wider than a line breaks between glyphs); the blanks where a
// line was wrapped are not drawn. Pieces sit on the bottom of their line.
TextBlock LayoutText(const std::vector<ui::RichTextRun>& runs, float fontSize, float wrapWidth,
                     const IFontMetrics& metrics);
// The font size, at most `fontSize` and no less than `minFactor` of it, at which the runs fit a
// rectangle of that size: no taller, and no wider (with wrapping, no word wider than the
// rectangle, so that no word is cut). The smallest size tried when none fits.
float FitFontSize(const std::vector<ui::RichTextRun>& runs, float fontSize, Vector2 rectSize, bool wrap,
                  const IFontMetrics& metrics, float minFactor = 0.5f);
// Moves the lines to their place in a rectangle of that size.
void AlignText(TextBlock& block, Vector2 rectSize, ui::TextAnchor anchor);
// Keeps the first `count` glyphs (the typing effect), measured again where a piece is cut.
void LimitGlyphs(TextBlock& block, int count, const IFontMetrics& metrics);

}  // namespace engine::display
