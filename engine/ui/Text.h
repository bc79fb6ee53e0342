#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// What every text label has: the source string, colour (until one is given, the display draws it
// dark over light and light over dark, whatever lies under it), font size, alignment, wrapping, the font
// material by name, rich-text markup (parsed into runs when on) and a limit on the glyphs shown,
// which the typing effect raises frame by frame.
class TextGraphic : public Graphic {
 public:
  const std::string& text() const { return m_sText; }
  void SetText(std::string text);
  float fontSize() const { return m_fFontSize; }
  void SetFontSize(float size) {
    m_fFontSize = size;
    MarkLayoutDirty();
  }
  TextAnchor alignment() const { return m_eAlignment; }
  void SetAlignment(TextAnchor alignment) { m_eAlignment = alignment; }
  bool wrapping() const { return m_bWrapping; }
  void SetWrapping(bool wrapping) {
    m_bWrapping = wrapping;
    MarkLayoutDirty();
  }
  bool richText() const { return m_bRichText; }
  void SetRichText(bool rich);
  const std::string& fontName() const { return m_sFontName; }
  void SetFontName(std::string font) { m_sFontName = std::move(font); }
  // The font material ("CurseCasual_shadowBrown"): outline and shadow styles by name.
  const std::string& material() const { return m_sMaterial; }
  void SetMaterial(std::string material) { m_sMaterial = std::move(material); }
  int maxVisibleCharacters() const { return m_nMaxVisible; }
  void SetMaxVisibleCharacters(int count) { m_nMaxVisible = count < 0 ? 0 : count; }

  // The text as drawn, in runs (one plain run when rich text is off).
  const std::vector<RichTextRun>& runs() const;
  // Glyphs of the whole text; the typing effect stops there.
  int characterCount() const { return RichText::CharacterCount(runs()); }
  // The runs cut to the visible-character limit.
  std::vector<RichTextRun> visibleRuns() const { return RichText::FirstGlyphs(runs(), m_nMaxVisible); }
  // The visible characters without markup (sprites as "<sprite=N>").
  std::string displayedText() const { return RichText::DisplayText(visibleRuns()); }

  // Size the whole text needs, wrapped at the rectangle's width when wrapping is on.
  float preferredWidth() const;
  float preferredHeight() const;

 protected:
  explicit TextGraphic(bool richTextByDefault) : m_bRichText(richTextByDefault) {}

 private:
  std::string m_sText;
  float m_fFontSize = 36;
  TextAnchor m_eAlignment = TextAnchor::UpperLeft;
  bool m_bWrapping = true;
  bool m_bRichText;
  std::string m_sFontName;
  std::string m_sMaterial;
  int m_nMaxVisible = 99999;
  mutable std::vector<RichTextRun> m_runs;
  mutable bool m_bParsed = false;
};

// The UI toolkit's plain text element.
class Text : public TextGraphic {
 public:
  Text() : TextGraphic(false) {}
};

// The rich-text label: markup with inline sprites on by default.
class RichTextLabel : public TextGraphic {
 public:
  RichTextLabel() : TextGraphic(true) {}
};

}  // namespace engine::ui
