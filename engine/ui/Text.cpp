/*
 * Turns the source string into runs on first use and keeps them until the text or the rich-text
 * flag changes. Both preferred sizes measure those cached runs with the current measurer.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMeasurer.h"

namespace engine::ui {

void TextGraphic::SetText(std::string text) {
  if (text == m_sText) return;
  m_sText = std::move(text);
  m_bParsed = false;
  MarkLayoutDirty();
}

void TextGraphic::SetRichText(bool rich) {
  if (rich == m_bRichText) return;
  m_bRichText = rich;
  m_bParsed = false;
  MarkLayoutDirty();
}

const std::vector<RichTextRun>& TextGraphic::runs() const {
  if (!m_bParsed) {
    if (m_bRichText) {
      m_runs = RichText::Parse(m_sText);
    } else {
      m_runs.clear();
      // Markup stays literal here because the whole string becomes one run without parsing.
      if (!m_sText.empty()) m_runs.push_back(RichTextRun{m_sText, -1, {}, false, false, {}, {}, 1});
    }
    m_bParsed = true;
  }
  return m_runs;
}

// A wrap width of 0 measures the lines unwrapped, whatever the wrapping flag says.
float TextGraphic::preferredWidth() const { return CurrentTextMeasurer().Measure(runs(), m_fFontSize, 0).x; }

float TextGraphic::preferredHeight() const {
  const float wrap = m_bWrapping ? rectTransform().rect().width : 0;
  return CurrentTextMeasurer().Measure(runs(), m_fFontSize, wrap).y;
}

}  // namespace engine::ui
