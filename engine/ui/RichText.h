#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine::ui {

// A stretch of rich text drawn the same way: characters in one colour and style, or one inline
// sprite (an icon of the currency atlas, "<sprite=0>").
struct RichTextRun {
  std::string text;
  int spriteIndex = -1;  // >= 0 for an inline sprite, whose text is empty
  std::optional<Color> color;
  bool bold = false;
  bool italic = false;
  std::string font;
  // Font size of the run in reference units; without one, the label's size times the factor.
  std::optional<float> size;
  float sizeFactor = 1;
  float SizeIn(float labelSize) const { return size ? *size : labelSize * sizeFactor; }
  friend bool operator==(const RichTextRun&, const RichTextRun&) = default;
};

// The rich-text markup of labels. Known tags take effect: <sprite=N> (or <sprite index=N>),
// <color=#RRGGBB[AA]> or a colour name with </color>, <b>, <i>, <font="name">, <size=N> (N
// units, or N% of the size outside it) with </size>, <br>, and <noparse>...</noparse>, inside
// which everything is plain text; other tags of the markup (material, alpha, u, s...) are read
// and have no effect here. Anything else between '<'
// and '>' - an unknown tag, a malformed one, a '<' without its '>' - is shown as written.
class RichText {
 public:
  static std::vector<RichTextRun> Parse(std::string_view source);
  // Glyphs shown: each character (UTF-8 code point, blanks and line breaks included) counts one,
  // an inline sprite one, tags none.
  static int CharacterCount(const std::vector<RichTextRun>& runs);
  // The runs cut to their first `count` glyphs (the typing effect).
  static std::vector<RichTextRun> FirstGlyphs(const std::vector<RichTextRun>& runs, int count);
  // The characters shown, without tags; each sprite as "<sprite=N>" so that tests can read it.
  static std::string DisplayText(const std::vector<RichTextRun>& runs);
  // Text from other players (names, messages) made to show as written: no '<' of it opens a tag.
  static std::string Escape(std::string_view text);
  // "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name of the markup.
  static std::optional<Color> ParseColor(std::string_view value);
};

}  // namespace engine::ui
