#pragma once

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RichText.h"

namespace engine::ui {

// The size text takes when drawn; the renderer supplies real font metrics, headless devices use
// a fixed estimate so that layouts that depend on text still come out the same every run.
class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // wrapWidth <= 0: no wrapping.
  virtual Vector2 Measure(const std::vector<RichTextRun>& runs, float fontSize, float wrapWidth) const = 0;
};

// Each glyph (a sprite too) 0.5 x font size wide, each line 1.2 x font size high; wrapping
// breaks a line into as many lines as its width needs.
class HeadlessTextMeasurer final : public ITextMeasurer {
 public:
  Vector2 Measure(const std::vector<RichTextRun>& runs, float fontSize, float wrapWidth) const override;
};

// The current device's measurer (the headless one unless the renderer set its own).
const ITextMeasurer& CurrentTextMeasurer();
void SetTextMeasurer(std::unique_ptr<ITextMeasurer> measurer);

}  // namespace engine::ui
