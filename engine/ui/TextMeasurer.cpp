/*
 * Estimates text size from glyph counts and holds the measurer in use. The measurer sits in a slot
 * of the current context's registry, filled with the headless one on first request. Replacing it
 * destroys the previous one, so references from CurrentTextMeasurer should not be kept.
 */
#include "engine/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

#include "engine/Context.h"
#include "engine/Scene.h"

namespace engine::ui {

namespace {

struct MeasurerSlot {
  std::unique_ptr<ITextMeasurer> measurer;
};

// Glyphs per line, the lines split at line feeds.
std::vector<int> LineGlyphs(const std::vector<RichTextRun>& runs) {
  // Begins with one line, so a trailing line feed adds an empty line that still takes height.
  std::vector<int> lines{0};
  for (const RichTextRun& run : runs) {
    if (run.spriteIndex >= 0) {
      ++lines.back();
      continue;
    }
    for (const char c : run.text) {
      // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte character counts once.
      if (c == '\n') {
        lines.push_back(0);
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++lines.back();
      }
    }
  }
  return lines;
}

}  // namespace

Vector2 HeadlessTextMeasurer::Measure(const std::vector<RichTextRun>& runs, float fontSize, float wrapWidth) const {
  if (RichText::CharacterCount(runs) == 0) return {};
  const float glyphWidth = 0.5f * fontSize;
  float width = 0;
  int lineCount = 0;
  for (const int glyphs : LineGlyphs(runs)) {
    const float lineWidth = glyphs * glyphWidth;
    // At font size 20 a glyph is 10 wide, so 25 glyphs take 250. Wrapped at 100 they need 3 lines,
    // giving a size of 100 by 72.
    if (wrapWidth > 0 && lineWidth > wrapWidth) {
      // Bounded, so that an absurdly narrow rectangle cannot overflow the count.
      lineCount += static_cast<int>(std::min(std::ceil(lineWidth / wrapWidth), 1e6f));
      width = wrapWidth;
    } else {
      lineCount += 1;
      width = std::max(width, lineWidth);
    }
  }
  return {width, lineCount * 1.2f * fontSize};
}

const ITextMeasurer& CurrentTextMeasurer() {
  auto& slot = Context::Require().registry().Get<MeasurerSlot>();
  if (!slot.measurer) slot.measurer = std::make_unique<HeadlessTextMeasurer>();
  return *slot.measurer;
}

void SetTextMeasurer(std::unique_ptr<ITextMeasurer> measurer) {
  Context& device = Context::Require();
  device.registry().Get<MeasurerSlot>().measurer = std::move(measurer);
  // Every text's preferred size may change with the metrics.
  device.scene().MarkLayoutChanged();
}

}  // namespace engine::ui
