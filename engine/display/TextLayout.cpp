/*
 * Turns styled runs into positioned pieces, measuring through IFontMetrics and drawing nothing
 * itself. LayoutText cuts the runs into tokens and feeds them in order to a LineBuilder, which
 * fills one line at a time and moves its pieces into the block when the line ends. Lines come out
 * flush left, so AlignText runs afterwards to shift them. FitFontSize repeats the layout at
 * smaller sizes, and LimitGlyphs cuts a finished block by the glyph indices assigned while
 * tokenizing.
 */
#include "engine/display/TextLayout.h"

#include <algorithm>

namespace engine::display {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so a glyph here is one code point: the two
// bytes of "é" count once.
bool IsGlyphStart(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int GlyphCount(std::string_view s) { return static_cast<int>(std::count_if(s.begin(), s.end(), IsGlyphStart)); }

// Byte length of the first `glyphs` glyphs.
std::size_t GlyphBytes(std::string_view s, int glyphs) {
  // Steps over whole code points, so a cut never splits one: for "aé", 1 glyph gives 1 byte and 2
  // give 3.
  std::size_t end = 0;
  while (end < s.size() && glyphs > 0) {
    ++end;
    while (end < s.size() && !IsGlyphStart(s[end])) ++end;
    --glyphs;
  }
  return end;
}

// Points into the caller's runs, which must outlive it; text stays empty for line feeds and
// sprites.
struct Token {
  enum class Kind { Word, Blank, LineFeed, Sprite } kind;
  std::string text;
  const ui::RichTextRun* run;
  int firstGlyph;
};

std::vector<Token> Tokenize(const std::vector<ui::RichTextRun>& runs) {
  std::vector<Token> tokens;
  int glyph = 0;
  for (const ui::RichTextRun& run : runs) {
    if (run.spriteIndex >= 0) {
      tokens.push_back({Token::Kind::Sprite, {}, &run, glyph++});
      continue;
    }
    std::size_t i = 0;
    while (i < run.text.size()) {
      const char c = run.text[i];
      // Both characters use up a glyph index, but only the line feed ends a line: in "ab\r\ncd"
      // the c has index 4.
      if (c == '\n' || c == '\r') {
        if (c == '\n') tokens.push_back({Token::Kind::LineFeed, {}, &run, glyph});
        ++glyph;
        ++i;
        continue;
      }
      const bool blank = IsBlank(c);
      std::size_t end = i;
      while (end < run.text.size() && run.text[end] != '\n' && run.text[end] != '\r' && IsBlank(run.text[end]) == blank)
        ++end;
      std::string text = run.text.substr(i, end - i);
      const int glyphs = GlyphCount(text);
      tokens.push_back({blank ? Token::Kind::Blank : Token::Kind::Word, std::move(text), &run, glyph});
      glyph += glyphs;
      i = end;
    }
  }
  return tokens;
}

class LineBuilder {
 public:
  LineBuilder(float fontSize, float wrapWidth, const IFontMetrics& metrics)
      : m_fontSize(fontSize), m_wrap(wrapWidth), m_metrics(metrics) {}

  void Add(const Token& token) {
    const float size = token.run->SizeIn(m_fontSize);
    switch (token.kind) {
      case Token::Kind::LineFeed:
        EndLine(false);
        return;
      case Token::Kind::Blank:
        if (m_bWrapped && m_x == 0) return;  // blanks that a wrap moved to the line's start
        Place(token, token.text, token.firstGlyph, Width(token.text, *token.run, size));
        return;
      case Token::Kind::Sprite:
        // Without the m_x test, a sprite wider than the wrap width would leave an empty line above
        // itself.
        if (m_wrap > 0 && m_x > 0 && m_x + size > m_wrap) EndLine(true);
        Place(token, {}, token.firstGlyph, size);
        return;
      case Token::Kind::Word:
        AddWord(token, size);
        return;
    }
  }

  TextBlock Finish() {
    // Closes the last line, which no line feed ends; text that finishes with a line feed therefore
    // gains an empty line.
    EndLine(false);
    m_block.size.y = m_y;
    return std::move(m_block);
  }

 private:
  float Width(std::string_view text, const ui::RichTextRun& run, float size) const {
    return m_metrics.Advance(text, size, run.bold);
  }

  void AddWord(const Token& token, float size) {
    std::string_view rest = token.text;
    int glyph = token.firstGlyph;
    while (!rest.empty()) {
      const float width = Width(rest, *token.run, size);
      if (m_wrap <= 0 || m_x + width <= m_wrap) {
        Place(token, rest, glyph, width);
        return;
      }
      if (m_x > 0) {
        EndLine(true);
        continue;
      }
      // Alone on its line and still too wide: as many glyphs as fit, at least one.
      int fit = 1;
      // With a wrap width of 100 and glyphs 30 wide, a five-glyph word places three (90), wraps,
      // then places the other two (60). Starting from one glyph guarantees progress however narrow
      // the line is.
      const int glyphs = GlyphCount(rest);
      while (fit < glyphs && Width(rest.substr(0, GlyphBytes(rest, fit + 1)), *token.run, size) <= m_wrap) ++fit;
      const std::size_t bytes = GlyphBytes(rest, fit);
      Place(token, rest.substr(0, bytes), glyph, Width(rest.substr(0, bytes), *token.run, size));
      glyph += fit;
      rest.remove_prefix(bytes);
      if (!rest.empty()) EndLine(true);
    }
  }

  void Place(const Token& token, std::string_view text, int firstGlyph, float width) {
    const ui::RichTextRun& run = *token.run;
    const float size = run.SizeIn(m_fontSize);
    const bool sprite = token.kind == Token::Kind::Sprite;
    if (!sprite && !m_line.empty()) {
      TextPiece& last = m_line.back();
      // Neighbours of one style join, so "ab cd" becomes a single piece. The index test refuses a
      // gap, such as a skipped carriage return, because LimitGlyphs needs consecutive indices
      // within a piece.
      if (last.spriteIndex < 0 && last.color == run.color && last.bold == run.bold && last.italic == run.italic &&
          last.size == size && last.firstGlyph + GlyphCount(last.text) == firstGlyph) {
        last.text += text;
        last.width += width;
        m_x += width;
        return;
      }
    }
    TextPiece piece;
    piece.text = std::string(text);
    piece.spriteIndex = sprite ? run.spriteIndex : -1;
    piece.color = run.color;
    piece.bold = run.bold;
    piece.italic = run.italic;
    piece.size = size;
    piece.x = m_x;
    piece.width = width;
    piece.height = sprite ? size : m_metrics.LineHeight(size);
    piece.firstGlyph = firstGlyph;
    m_line.push_back(std::move(piece));
    m_x += width;
  }

  void EndLine(bool wrapped) {
    if (wrapped) TrimTrailingBlanks();
    float height = m_metrics.LineHeight(m_fontSize);
    if (!m_line.empty()) {
      height = 0;
      for (const TextPiece& p : m_line) height = std::max(height, std::max(p.height, m_metrics.LineHeight(p.size)));
    }
    const int line = static_cast<int>(m_block.lineWidths.size());
    for (TextPiece& p : m_line) {
      p.line = line;
      p.y = m_y + height - p.height;
      m_block.pieces.push_back(std::move(p));
    }
    m_block.lineWidths.push_back(m_x);
    m_block.size.x = std::max(m_block.size.x, m_x);
    m_y += height;
    m_line.clear();
    m_x = 0;
    m_bWrapped = wrapped;
  }

  void TrimTrailingBlanks() {
    // Trailing blanks can span several pieces when the style changes among them, so the loop goes
    // on until a piece keeps some text or a sprite stops it. m_x follows each cut because EndLine
    // records it as the line's width.
    while (!m_line.empty() && m_line.back().spriteIndex < 0) {
      TextPiece& last = m_line.back();
      std::size_t keep = last.text.size();
      while (keep > 0 && IsBlank(last.text[keep - 1])) --keep;
      if (keep == last.text.size()) return;
      m_x -= last.width;
      if (keep == 0) {
        m_line.pop_back();
        continue;
      }
      last.text.resize(keep);
      last.width = m_metrics.Advance(last.text, last.size, last.bold);
      m_x += last.width;
      return;
    }
  }

  float m_fontSize;
  float m_wrap;
  const IFontMetrics& m_metrics;
  TextBlock m_block;
  std::vector<TextPiece> m_line;
  float m_x = 0, m_y = 0;
  // Set when the current line began by wrapping; after a line feed it is false, so leading blanks
  // there survive as indentation.
  bool m_bWrapped = false;
};

}  // namespace

TextBlock LayoutText(const std::vector<ui::RichTextRun>& runs, float fontSize, float wrapWidth,
                     const IFontMetrics& metrics) {
  LineBuilder builder(fontSize, wrapWidth, metrics);
  for (const Token& token : Tokenize(runs)) builder.Add(token);
  TextBlock block = builder.Finish();
  // Finish closes a line even when nothing was added, which would give an empty list of runs one
  // line of height.
  if (runs.empty()) block = {};
  return block;
}

void AlignText(TextBlock& block, Vector2 rectSize, ui::TextAnchor anchor) {
  const int index = static_cast<int>(anchor);
  const float h = static_cast<float>(index % 3) * 0.5f;  // left, centre, right
  const float v = static_cast<float>(index / 3) * 0.5f;  // upper, middle, lower
  const float dy = (rectSize.y - block.size.y) * v;
  for (TextPiece& p : block.pieces) {
    const float lineWidth = block.lineWidths[static_cast<std::size_t>(p.line)];
    // Offsets add to the current position, so align a block only once. Centred in a rectangle 200
    // wide, a line of 120 moves right by 40.
    p.x += (rectSize.x - lineWidth) * h;
    p.y += dy;
  }
}

void LimitGlyphs(TextBlock& block, int count, const IFontMetrics& metrics) {
  std::erase_if(block.pieces, [&](const TextPiece& p) { return p.firstGlyph >= count; });
  for (TextPiece& p : block.pieces) {
    if (p.spriteIndex >= 0) continue;
    // With count 5, a four-glyph piece starting at index 3 keeps two. Line widths stay as laid
    // out, so text does not shift as more glyphs appear.
    const int shown = count - p.firstGlyph;
    if (shown >= GlyphCount(p.text)) continue;
    p.text.resize(GlyphBytes(p.text, shown));
    p.width = metrics.Advance(p.text, p.size, p.bold);
  }
}

float FitFontSize(const std::vector<ui::RichTextRun>& runs, float fontSize, Vector2 rectSize, bool wrap,
                  const IFontMetrics& metrics, float minFactor) {
  if (fontSize <= 0 || rectSize.x <= 0 || rectSize.y <= 0) return fontSize;
  const std::vector<Token> tokens = Tokenize(runs);
  auto fits = [&](float size) {
    if (wrap) {
      // The layout would split an overlong word and then pass the width test, so words are first
      // measured whole.
      for (const Token& t : tokens)
        if (t.kind == Token::Kind::Word && metrics.Advance(t.text, t.run->SizeIn(size), t.run->bold) > rectSize.x)
          return false;
    }
    const TextBlock block = LayoutText(runs, size, wrap ? rectSize.x : 0, metrics);
    const float widest =
        block.lineWidths.empty() ? 0 : *std::max_element(block.lineWidths.begin(), block.lineWidths.end());
    return block.size.y <= rectSize.y + 0.5f && widest <= rectSize.x + 0.5f;
  };
  // A tenth smaller each time: a few layouts, and only when a text changes.
  const float smallest = fontSize * minFactor;
  // From 40 with minFactor 0.5 the sizes run 36, 32.4 and so on down to 20, which is returned
  // without being tested.
  float size = fontSize;
  while (size > smallest && !fits(size)) size = std::max(smallest, size * 0.9f);
  return size;
}

}  // namespace engine::display
