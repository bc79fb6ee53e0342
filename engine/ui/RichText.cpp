/*
 * Splits marked-up text into runs of one style each, and counts, cuts, prints and escapes such
 * text. Reader scans for '<' and offers what stands between the brackets to ApplyTag; when that
 * returns false, the tag is shown as written. Style lives in stacks for colour, font and size and
 * in depth counters for bold and italic, and pending text is flushed into a run before any of them
 * changes. The other functions work on finished runs, where a sprite is a run of its own and
 * counts as one glyph.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::ui {

namespace {

// Kept in lower case because it is searched for in a lowered copy of the text.
constexpr std::string_view kNoParseEnd = "</noparse>";

// Tags of the markup that change nothing the model keeps; they are read, never shown.
constexpr std::array<std::string_view, 25> kInertTags = {
    "material",    "alpha",     "u",       "s",     "sup",    "sub",    "mark",    "nobr",        "lowercase",
    "uppercase",   "smallcaps", "allcaps", "align", "cspace", "mspace", "voffset", "line-height", "indent",
    "line-indent", "link",      "style",   "width", "margin", "rotate", "gradient"};

struct NamedColor {
  std::string_view name;
  Color color;
};
constexpr std::array<NamedColor, 8> kNamedColors = {{{"white", {1, 1, 1, 1}},
                                                     {"black", {0, 0, 0, 1}},
                                                     {"red", {1, 0, 0, 1}},
                                                     {"green", {0, 1, 0, 1}},
                                                     {"blue", {0, 0, 1, 1}},
                                                     {"yellow", {1, 1, 0, 1}},
                                                     {"orange", {1, 128 / 255.0f, 0, 1}},
                                                     {"purple", {160 / 255.0f, 32 / 255.0f, 240 / 255.0f, 1}}}};

// Works byte by byte, so the length stays the same and positions found in the copy hold in the
// original.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Removes one pair of matching quotes; a lone or mismatched quote stays.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::optional<int> ParseIndex(std::string_view v) {
  v = Unquote(v);
  // Six digits at most, so the number cannot overflow an int. Signs and spaces are refused below.
  if (v.empty() || v.size() > 6) return std::nullopt;
  int n = 0;
  for (const char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. A two-byte letter such
// as é therefore counts once.
bool IsGlyphStart(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The state that markup changes while the text is read.
class Reader {
 public:
  std::vector<RichTextRun> Read(std::string_view source);

 private:
  bool ApplyTag(std::string_view inner);
  bool ApplySprite(std::string_view inner);
  void Flush();
  bool ApplySize(bool closing, std::string_view value);
  // Takes the innermost open value of each style. With nothing open, the run carries no colour,
  // size or font and a factor of 1, leaving the label's own settings.
  RichTextRun Styled(std::string text, int sprite) const {
    return {std::move(text),
            sprite,
            m_colors.empty() ? std::nullopt : std::optional<Color>(m_colors.back()),
            m_nBold > 0,
            m_nItalic > 0,
            m_fonts.empty() ? std::string() : m_fonts.back(),
            m_sizes.empty() ? std::nullopt : m_sizes.back().size,
            m_sizes.empty() ? 1.0f : m_sizes.back().sizeFactor};
  }

  std::vector<RichTextRun> m_runs;
  std::string m_current;
  std::vector<Color> m_colors;
  std::vector<std::string> m_fonts;
  // A percentage inside an absolute size is absolute; inside none, a factor of the label's size.
  struct Size {
    std::optional<float> size;
    float sizeFactor = 1;
  };
  std::vector<Size> m_sizes;
  // A depth rather than a flag, so closing an inner bold tag leaves the outer one in force.
  int m_nBold = 0;
  int m_nItalic = 0;
  bool m_bNoParse = false;
};

void Reader::Flush() {
  if (m_current.empty()) return;
  // The sprite index -1 marks a text run.
  m_runs.push_back(Styled(std::move(m_current), -1));
  // A moved-from string has unspecified content, so it is emptied explicitly before more text is
  // added.
  m_current.clear();
}

bool Reader::ApplySprite(std::string_view inner) {
  // <sprite=N>, <sprite index=N>, <sprite="atlas" index=N>
  std::optional<int> index;
  if (const auto at = inner.find("index="); at != std::string_view::npos) {
    // Everything after the equals sign must be digits, so a further attribute behind the index
    // makes the tag fail.
    index = ParseIndex(inner.substr(at + 6));
  } else if (inner.size() > 7 && inner[6] == '=') {
    index = ParseIndex(inner.substr(7));
  }
  // Refused before Flush, so a bad sprite tag leaves the pending text in one piece.
  if (!index) return false;
  Flush();
  m_runs.push_back(Styled({}, *index));
  return true;
}

bool Reader::ApplyTag(std::string_view inner) {
  const std::string lower = Lower(inner);
  const bool closing = !lower.empty() && lower.front() == '/';
  const std::string_view body = std::string_view(lower).substr(closing ? 1 : 0);
  // The name ends at the first equals sign or space: size=50% splits into the name size and the
  // value 50%.
  const auto split = body.find_first_of("= ");
  const std::string_view name = body.substr(0, split);
  // The value keeps its case (font names); the name was matched in lower case.
  const std::size_t nameStart = closing ? 1 : 0;
  // The split position counts from after the slash, so nameStart is added back to index the
  // original text.
  const std::string_view value =
      split == std::string_view::npos ? std::string_view{} : inner.substr(nameStart + split + 1);

  if (name == "sprite" && !closing) return ApplySprite(lower);
  // Must run before the stacks change, since Styled reads them when the run is made.
  if (name == "color" || name == "b" || name == "i" || name == "font" || name == "size") Flush();
  if (name == "size") return ApplySize(closing, value);
  if (name == "color") {
    if (closing) {
      // A closing tag with nothing open is swallowed without effect.
      if (!m_colors.empty()) m_colors.pop_back();
      return true;
    }
    const std::optional<Color> color = RichText::ParseColor(value);
    if (color) m_colors.push_back(*color);
    // An unreadable colour pushes nothing and the tag appears as text.
    return color.has_value();
  }
  if ((name == "b" || name == "i") && value.empty()) {
    int& depth = name == "b" ? m_nBold : m_nItalic;
    // Held at 0, so a stray closing tag does not cancel a later opening one.
    depth = std::max(0, depth + (closing ? -1 : 1));
    return true;
  }
  if (name == "font") {
    if (closing) {
      if (!m_fonts.empty()) m_fonts.pop_back();
    } else {
      m_fonts.emplace_back(Unquote(value));
    }
    return true;
  }
  if (name == "br" && !closing) {
    // The line break joins the current run, as the style does not change.
    m_current += '\n';
    return true;
  }
  if (name == "noparse") {
    m_bNoParse = !closing;
    return true;
  }
  // Known tags without effect disappear whatever their value; an unknown name returns false and is
  // shown.
  return std::find(kInertTags.begin(), kInertTags.end(), name) != kInertTags.end();
}

bool Reader::ApplySize(bool closing, std::string_view value) {
  if (closing) {
    if (!m_sizes.empty()) m_sizes.pop_back();
    return true;
  }
  value = Unquote(value);
  const bool percent = !value.empty() && value.back() == '%';
  if (percent) value.remove_suffix(1);
  if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
  // Digits with at most one point, and a sane bound, or the tag is shown as written.
  float number = 0, scale = 0;
  bool digits = false;
  for (const char c : value) {
    if (c == '.' && scale == 0) {
      scale = 0.1f;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        number = number * 10 + static_cast<float>(c - '0');
      } else {
        number += static_cast<float>(c - '0') * scale;
        scale *= 0.1f;
      }
      // Checked at each digit, so a long string of them stops early instead of growing without
      // bound.
      if (number > 10000) return false;
    } else {
      return false;
    }
  }
  // Refuses an empty value, a lone point or a bare percent sign.
  if (!digits) return false;
  if (!percent) {
    m_sizes.push_back({number, 1});
    return true;
  }
  Size outer = m_sizes.empty() ? Size{} : m_sizes.back();
  // 50% inside an absolute 40 gives 20; 50% inside another 50% gives a factor of 0.25.
  if (outer.size) *outer.size *= number / 100;
  outer.sizeFactor *= number / 100;
  m_sizes.push_back(outer);
  return true;
}

std::vector<RichTextRun> Reader::Read(std::string_view source) {
  std::size_t i = 0;
  while (i < source.size()) {
    if (m_bNoParse) {
      // Inside noparse the closing tag is the only thing looked for, in any letter case.
      const std::string lower = Lower(source.substr(i));
      const auto end = lower.find(kNoParseEnd);
      // Without a closing tag the rest of the text is literal.
      if (end == std::string::npos) {
        m_current += source.substr(i);
        break;
      }
      m_current += source.substr(i, end);
      // The found position is relative to i, because the search ran on the remaining text only.
      i += end + kNoParseEnd.size();
      m_bNoParse = false;
      continue;
    }
    const auto open = source.find('<', i);
    m_current += source.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i);
    if (open == std::string_view::npos) break;
    const auto close = source.find('>', open + 1);
    const auto nextOpen = source.find('<', open + 1);
    // A '<' with no '>' before the next '<' opens nothing: it is a character.
    const bool candidate = close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close);
    // ApplyTag stands last because it changes the reader's state and must see only real
    // candidates. An empty pair of brackets is plain text.
    if (candidate && close > open + 1 && ApplyTag(source.substr(open + 1, close - open - 1))) {
      i = close + 1;
    } else {
      // Only the bracket is emitted; scanning resumes right behind it, so the rest of a refused
      // tag is copied as ordinary text.
      m_current += '<';
      i = open + 1;
    }
  }
  Flush();
  // A member is not moved implicitly on return. This leaves the reader without its runs, which is
  // fine because Parse makes a new one for each text.
  return std::move(m_runs);
}

}  // namespace

std::vector<RichTextRun> RichText::Parse(std::string_view source) { return Reader().Read(source); }

int RichText::CharacterCount(const std::vector<RichTextRun>& runs) {
  int count = 0;
  for (const RichTextRun& run : runs)
    count += run.spriteIndex >= 0 ? 1 : static_cast<int>(std::count_if(run.text.begin(), run.text.end(), IsGlyphStart));
  return count;
}

// A count of 0 or less gives no runs. Copied runs keep their style, so a partly shown text looks
// like the start of the whole.
std::vector<RichTextRun> RichText::FirstGlyphs(const std::vector<RichTextRun>& runs, int count) {
  std::vector<RichTextRun> out;
  for (const RichTextRun& run : runs) {
    if (count <= 0) break;
    if (run.spriteIndex >= 0) {
      out.push_back(run);
      --count;
      continue;
    }
    std::size_t end = 0;
    while (end < run.text.size() && count > 0) {
      // Steps over a first byte, then over its continuation bytes, so the cut falls between
      // characters.
      ++end;
      while (end < run.text.size() && !IsGlyphStart(run.text[end])) ++end;
      --count;
    }
    out.push_back(run);
    out.back().text.resize(end);
  }
  return out;
}

// Styling is dropped, but a sprite is written back as its tag, so it stays visible in the result.
std::string RichText::DisplayText(const std::vector<RichTextRun>& runs) {
  std::string out;
  for (const RichTextRun& run : runs)
    out += run.spriteIndex >= 0 ? "<sprite=" + std::to_string(run.spriteIndex) + ">" : run.text;
  return out;
}

std::string RichText::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      // Read enters noparse, finds the closing tag one character later and keeps just the bracket.
      // A '>' needs no such care, because only '<' can start a tag.
      out += "<noparse><</noparse>";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<Color> RichText::ParseColor(std::string_view value) {
  value = Unquote(value);
  if (!value.empty() && value.front() == '#') {
    const std::string_view hex = value.substr(1);
    // These lengths also keep the loop below within the four entries of bytes.
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so a colour given without it is opaque.
    std::array<int, 4> bytes{255, 255, 255, 255};
    const std::size_t width = hex.size() == 3 ? 1 : 2;
    for (std::size_t k = 0; k * width < hex.size(); ++k) {
      const int hi = Hex(hex[k * width]);
      // A short form repeats its digit: #f80 becomes 255, 136, 0, with 136 being 8 * 16 + 8.
      const int lo = width == 1 ? hi : Hex(hex[k * width + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      bytes[k] = hi * 16 + lo;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  }
  // Names match in any letter case; an unknown one gives no colour.
  const std::string lower = Lower(value);
  for (const NamedColor& named : kNamedColors)
    if (named.name == lower) return named.color;
  return std::nullopt;
}

}  // namespace engine::ui
