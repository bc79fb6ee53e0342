/*
 * Checks the path from markup to visible text: parsing into runs that carry text, colour, size or
 * a sprite, then reading those runs back as displayed text and a character count. Malformed or
 * escaped markup has to come out as ordinary text. The last tests put labels on a canvas and check
 * the visible character limit and the preferred sizes, which depend on the same counting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Color;
using engine::ui::RichText;

TEST(RichTextTest, MarkupBecomesRunsAndTheRestIsShownAsWritten) {
  struct Case {
    const char* source;
    std::string shown;  // what DisplayText gives
    int glyphs;
  };
  // A sprite counts as one glyph although it is shown as its tag, so "Play 10" plus a sprite makes
  // 7 + 1 = 8. An opening tag with an unreadable value stays as text, yet its closing tag still
  // vanishes: "<color=nope>" is 12 characters and the "c" makes 13. Accented letters count once,
  // whatever their length in bytes.
  const std::vector<Case> cases = {
      {"Play 10<sprite=2>", "Play 10<sprite=2>", 8},
      {"<sprite index=4> x2", "<sprite=4> x2", 4},
      {"<color=#FF8000>Merryvale</color> team", "Merryvale team", 14},
      {"<b>bold</b> <i>it</i>", "bold it", 7},
      {"1<font=\"Numbers\">2</font>h", "12h", 3},
      {"<size=40>big</size><material=\"x\">m</material>", "bigm", 4},
      {"a<br>b", "a\nb", 3},
      {"Crème brûlée", "Crème brûlée", 12},
      {"<unknown>tag", "<unknown>tag", 12},
      {"<sprite=x>", "<sprite=x>", 10},
      {"<color=nope>c</color>", "<color=nope>c", 13},
      {"3 < 4 > 2", "3 < 4 > 2", 9},
      {"open <", "open <", 6},
      {"<<b>x", "<x", 2},
      {"<noparse><b></noparse>", "<b>", 3},
      {"<noparse>never closed <b>", "never closed <b>", 16},
      {"<>", "<>", 2},
  };
  for (const Case& c : cases) {
    const auto runs = RichText::Parse(c.source);
    EXPECT_EQ(RichText::DisplayText(runs), c.shown) << c.source;
    EXPECT_EQ(RichText::CharacterCount(runs), c.glyphs) << c.source;
  }
}

TEST(RichTextTest, StylesNestAndClose) {
  // Closing the inner colour brings back the outer one, so "a" and "c" share a colour but remain
  // separate runs with "b" between them. With "d" and the sprite that makes five.
  const auto runs = RichText::Parse("<color=#112233>a<color=red>b</color>c</color>d<sprite=15>");
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].color, Color::FromBytes(0x11, 0x22, 0x33));
  EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[2].color, Color::FromBytes(0x11, 0x22, 0x33));
  // Outside every colour tag the run holds no colour at all, rather than a default one.
  EXPECT_FALSE(runs[3].color.has_value());
  EXPECT_EQ(runs[4].spriteIndex, 15);
}

TEST(RichTextTest, SizesNestAbsoluteOrAsAShareOfTheSizeOutside) {
  const auto runs = RichText::Parse("a<size=40>b<size=50%>c</size></size><size=150%>d<size=20px>e</size></size>f");
  struct Expected {
    std::string text;
    float sizeAt30;  // the run's size in a label of size 30
  };
  // A percentage applies to the size in force around the tag: "c" is 50% of 40 = 20, while "d" is
  // 150% of the label's 30 = 45. The px suffix on "e" reads as a plain absolute size.
  const std::vector<Expected> expected = {{"a", 30}, {"b", 40}, {"c", 20}, {"d", 45}, {"e", 20}, {"f", 30}};
  ASSERT_EQ(runs.size(), expected.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, expected[i].text);
    EXPECT_FLOAT_EQ(runs[i].SizeIn(30), expected[i].sizeAt30) << runs[i].text;
  }
  // A size that does not read is shown as written, like any other malformed tag.
  for (const char* bad : {"<size=big>x", "<size=1.2.3>x", "<size=99999999>x", "<size=%>x"})
    EXPECT_EQ(RichText::DisplayText(RichText::Parse(bad)), bad) << bad;
}

// The second name tries to end a noparse section and then add a sprite. Escaping has to keep such
// text literal, so the runs are checked for styles as well as for the displayed string.
TEST(RichTextTest, EscapedTextFromOtherPlayersShowsExactlyAsTyped) {
  const std::vector<std::string> names = {"<color=red>Bob", "</noparse><sprite=1>", "a<b>c</b>", "<<<", "plain"};
  for (const std::string& name : names) {
    const auto runs = RichText::Parse("Duel with " + RichText::Escape(name) + "!");
    EXPECT_EQ(RichText::DisplayText(runs), "Duel with " + name + "!") << name;
    for (const auto& run : runs) {
      // An index of -1 marks a run that is not a sprite.
      EXPECT_EQ(run.spriteIndex, -1) << name;
      EXPECT_FALSE(run.color.has_value()) << name;
    }
  }
}

// Covers the short form, the eight-digit form whose last pair is alpha (0x80 = 128), and a name in
// quotes. Wrong lengths, digits that are not hexadecimal and unknown names give an empty result
// instead of a fallback colour.
TEST(RichTextTest, ColoursOfTheMarkup) {
  EXPECT_EQ(RichText::ParseColor("#FFF"), (Color{1, 1, 1, 1}));
  EXPECT_EQ(RichText::ParseColor("#00000080"), Color::FromBytes(0, 0, 0, 128));
  EXPECT_EQ(RichText::ParseColor("\"yellow\""), (Color{1, 1, 0, 1}));
  for (const char* bad : {"", "#", "#12", "#GGGGGG", "#1234567", "mauve"})
    EXPECT_FALSE(RichText::ParseColor(bad)) << bad;
}

// Labels are components, so these tests need the scene and canvas that the plain parsing tests do
// without.
class TypingTest : public ui_test::UiTest {};

TEST_F(TypingTest, TheVisibleCharacterLimitCutsGlyphsNotBytesOrTags) {
  auto& label = Rect("Bubble", {0, 0}, {400, 200}).AddComponent<engine::ui::RichTextLabel>();
  label.SetText("Hé <color=red>you</color><sprite=0>!");
  ASSERT_EQ(label.characterCount(), 8);
  // The entry at index n is what a limit of n shows, hence nine entries for eight characters.
  // Going from "H" to "Hé" adds one character but two bytes, and the sprite appears whole in a
  // single step.
  const std::vector<std::string> shown = {
      "", "H", "Hé", "Hé ", "Hé y", "Hé yo", "Hé you", "Hé you<sprite=0>", "Hé you<sprite=0>!"};
  for (int n = 0; n <= 8; ++n) {
    label.SetMaxVisibleCharacters(n);
    EXPECT_EQ(label.displayedText(), shown[static_cast<std::size_t>(n)]) << n;
  }
  auto& plain = Rect("Plain", {0, 0}, {400, 200}).AddComponent<engine::ui::Text>();
  // Counted as raw text: 3 for the opening tag, 1 for the letter and 4 for the closing tag.
  plain.SetText("<b>x</b>");
  EXPECT_EQ(plain.characterCount(), 8) << "the plain element shows markup as text unless told otherwise";
}

TEST_F(TypingTest, HeadlessMetricsGivePreferredSizes) {
  auto& label = Rect("Credits", {0, 0}, {300, 100}).AddComponent<engine::ui::RichTextLabel>();
  label.SetFontSize(20);  // glyphs 10 wide, lines 24 high
  // The width is that of the longest line, 10 glyphs of 10, and the colour tags add nothing. Two
  // lines of 24 give 48.
  label.SetText("0123456789\n<color=red>abc</color>");
  EXPECT_FLOAT_EQ(label.preferredWidth(), 100);
  EXPECT_FLOAT_EQ(label.preferredHeight(), 48);
  label.SetText(std::string(45, 'x'));  // 450 wide in 300: two lines
  EXPECT_FLOAT_EQ(label.preferredHeight(), 48);
  // Without wrapping the same 45 glyphs stay on one line, whatever the width of the rectangle.
  label.SetWrapping(false);
  EXPECT_FLOAT_EQ(label.preferredHeight(), 24);
  label.SetText("");
  EXPECT_FLOAT_EQ(label.preferredHeight(), 0);
}

}  // namespace
