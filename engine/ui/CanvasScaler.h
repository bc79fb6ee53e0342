#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

// How a canvas maps the screen's pixels onto its reference units: a fixed factor, or a factor
// that fits the 1080x1920 reference layout to the screen (blending width and height fitting).
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  static constexpr Vector2 kReferenceResolution{1080, 1920};

  ScaleMode scaleMode() const { return m_eMode; }
  void SetScaleMode(ScaleMode mode) {
    m_eMode = mode;
    MarkLayoutDirty();
  }
  float scaleFactor() const { return m_fScaleFactor; }
  void SetScaleFactor(float factor) {
    m_fScaleFactor = factor;
    MarkLayoutDirty();
  }
  Vector2 referenceResolution() const { return m_referenceResolution; }
  void SetReferenceResolution(Vector2 resolution) {
    m_referenceResolution = resolution;
    MarkLayoutDirty();
  }
  // 0 fits the width, 1 the height (the portrait layout keeps its full height by default).
  float matchWidthOrHeight() const { return m_fMatch; }
  void SetMatchWidthOrHeight(float match) {
    m_fMatch = match;
    MarkLayoutDirty();
  }

  // Screen pixels per reference unit on a screen of that size; never 0.
  float ComputeScaleFactor(int screenWidth, int screenHeight) const;

 private:
  ScaleMode m_eMode = ScaleMode::ScaleWithScreenSize;
  float m_fScaleFactor = 1;
  Vector2 m_referenceResolution = kReferenceResolution;
  float m_fMatch = 1;
};

}  // namespace engine::ui
