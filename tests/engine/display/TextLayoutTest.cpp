#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/TextLayout.h"
#include "engine/ui/RichText.h"

namespace {

using engine::display::LayoutText;
using engine::display::TextBlock;
using engine::ui::RichText;
using engine::ui::TextAnchor;

// Every glyph half the size wide (bold ones the whole size), lines 1.25 times the size high.
class FixedMetrics final : public engine::display::IFontMetrics {
 public:
  float Advance(std::string_view utf8, float size, bool bold) const override {
    float glyphs = 0;
    for (const char c : utf8) glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return glyphs * size * (bold ? 1.0f : 0.5f);
  }
  float LineHeight(float size) const override { return size * 1.25f; }
};

std::vector<std::string> Lines(const TextBlock& block) {
  std::vector<std::string> lines(block.lineWidths.size());
  for (const auto& p : block.pieces)
    lines[static_cast<std::size_t>(p.line)] += p.spriteIndex >= 0 ? "[" + std::to_string(p.spriteIndex) + "]" : p.text;
  return lines;
}

TEST(TextLayoutTest, WrapsBetweenWordsAndBreaksWordsLongerThanALine) {
  const FixedMetrics metrics;
  struct Case {
    const char* source;
    float wrap;  // font size 10: a glyph is 5 wide
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one two three", 0, {"one two three"}},
      {"one two three", 40, {"one two", "three"}},
      {"one  two", 20, {"one", "two"}},  // blanks at the wrap are not drawn
      {"abcdefghij", 20, {"abcd", "efgh", "ij"}},
      {"a\nb\n\nc", 0, {"a", "b", "", "c"}},
      {"pay 10<sprite=2> now", 50, {"pay 10[2]", "now"}},
      {"<b>bold</b> x", 45, {"bold", "x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lines(LayoutText(RichText::Parse(c.source), 10, c.wrap, metrics)), c.lines) << c.source;
}

TEST(TextLayoutTest, MeasuresLinesWithTheirLargestSizeAndAlignsThemInTheRectangle) {
  const FixedMetrics metrics;
  TextBlock block = LayoutText(RichText::Parse("ab\n<size=20>cd</size>e"), 10, 0, metrics);
  ASSERT_EQ(block.lineWidths.size(), 2u);
  EXPECT_FLOAT_EQ(block.lineWidths[0], 10);
  EXPECT_FLOAT_EQ(block.lineWidths[1], 25);
  EXPECT_FLOAT_EQ(block.size.x, 25);
  EXPECT_FLOAT_EQ(block.size.y, 12.5f + 25);
  // The smaller piece of the second line sits on the line's bottom.
  EXPECT_FLOAT_EQ(block.pieces.back().y, 12.5f + 25 - 12.5f);

  engine::display::AlignText(block, {100, 100}, TextAnchor::MiddleCenter);
  EXPECT_FLOAT_EQ(block.pieces[0].x, (100 - 10) / 2.0f);
  EXPECT_FLOAT_EQ(block.pieces[1].x, (100 - 25) / 2.0f);
  EXPECT_FLOAT_EQ(block.pieces[0].y, (100 - 37.5f) / 2);

  TextBlock right = LayoutText(RichText::Parse("ab"), 10, 0, metrics);
  engine::display::AlignText(right, {100, 100}, TextAnchor::LowerRight);
  EXPECT_FLOAT_EQ(right.pieces[0].x, 90);
  EXPECT_FLOAT_EQ(right.pieces[0].y, 87.5f);
}

TEST(TextLayoutTest, TheTypingLimitCutsTheLaidOutTextWithoutMovingIt) {
  const FixedMetrics metrics;
  const auto runs = RichText::Parse("hello <color=red>big</color> world<sprite=1>");
  const TextBlock full = LayoutText(runs, 10, 60, metrics);
  for (const int shown : {0, 3, 7, 15, 16, 99}) {
    TextBlock cut = full;
    engine::display::LimitGlyphs(cut, shown, metrics);
    std::string text;
    for (const auto& p : cut.pieces) text += p.spriteIndex >= 0 ? "*" : p.text;
    std::string expected;
    for (const auto& p : full.pieces) expected += p.spriteIndex >= 0 ? "*" : p.text;
    // Glyphs are counted in the source ("hello big world" and the sprite: 16), blanks dropped at
    // the wrap included, so the cut text is a prefix of the whole at the same places.
    EXPECT_EQ(text, expected.substr(0, std::min<std::size_t>(expected.size(), text.size()))) << shown;
    if (!cut.pieces.empty()) {
      EXPECT_FLOAT_EQ(cut.pieces[0].x, full.pieces[0].x);
      EXPECT_FLOAT_EQ(cut.pieces.back().y, full.pieces[cut.pieces.size() - 1].y);
    }
    EXPECT_EQ(cut.pieces.size() == full.pieces.size() && text == expected, shown >= 16) << shown;
  }
}

TEST(TextLayoutTest, EmptyTextTakesNoRoom) {
  const FixedMetrics metrics;
  const TextBlock block = LayoutText({}, 10, 100, metrics);
  EXPECT_TRUE(block.pieces.empty());
  EXPECT_FLOAT_EQ(block.size.y, 0);
}

// A label too big for its rectangle is drawn smaller, never cut inside a word: the size at which
// every word fits the width and the lines the height, no smaller than half the label's size.
TEST(TextLayoutTest, ATextTooBigForItsRectangleShrinksUntilNoWordIsCut) {
  const FixedMetrics metrics;
  struct Case {
    const char* source;
    engine::Vector2 rect;
    bool wrap;
    float fitted;  // of size 10: a glyph is 5 wide, a line 12.5 high
  } cases[] = {
      {"fits", {100, 20}, true, 10},
      {"Batiment_queue", {60, 20}, true, 8.1f},     // 14 glyphs: 70 wide at 10, 56.7 at 8.1
      {"two words", {30, 40}, true, 10},            // wrapped in two lines of whole words
      {"two words", {30, 40}, false, 6.561f},       // the same on one line: 9 glyphs in 30
      {"a b c d e f", {10, 20}, true, 5.314f},      // three lines of two letters in 20 high
      {"abcdefghijklmnopqrst", {10, 20}, true, 5},  // never under half: the word is still too wide
      {"", {10, 10}, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const float size = engine::display::FitFontSize(RichText::Parse(c.source), 10, c.rect, c.wrap, metrics);
    EXPECT_NEAR(size, c.fitted, 0.01f);
    if (size > 5) {
      const TextBlock block = LayoutText(RichText::Parse(c.source), size, c.wrap ? c.rect.x : 0, metrics);
      EXPECT_LE(block.size.y, c.rect.y + 0.5f);
      for (const float width : block.lineWidths) EXPECT_LE(width, c.rect.x + 0.5f);
    }
  }
}

}  // namespace
