#pragma once

#include <memory>

#include "engine/display/TextLayout.h"
#include "engine/ui/TextMeasurer.h"

namespace engine::display {

// Measures texts with the metrics they are drawn with, so that preferred sizes and wrapping in
// the layout pass match the window: the same line breaking the display uses.
class FontTextMeasurer final : public ui::ITextMeasurer {
 public:
  explicit FontTextMeasurer(std::shared_ptr<const IFontMetrics> metrics) : m_metrics(std::move(metrics)) {}
  Vector2 Measure(const std::vector<ui::RichTextRun>& runs, float fontSize, float wrapWidth) const override {
    if (ui::RichText::CharacterCount(runs) == 0) return {};
    return LayoutText(runs, fontSize, wrapWidth, *m_metrics).size;
  }

 private:
  std::shared_ptr<const IFontMetrics> m_metrics;
};

}  // namespace engine::display
