#pragma once

#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Sizes its own object to what its content needs (a layout group's children, a text), axis by
// axis, in the layout pass.
class ContentSizeFitter : public Component {
 public:
  ContentSizeFitter() : Component(TrackedKind::ContentSizeFitter) {}
  enum class FitMode { Unconstrained, MinSize, PreferredSize };

  FitMode horizontalFit() const { return m_eHorizontal; }
  void SetHorizontalFit(FitMode mode) {
    m_eHorizontal = mode;
    MarkLayoutDirty();
  }
  FitMode verticalFit() const { return m_eVertical; }
  void SetVerticalFit(FitMode mode) {
    m_eVertical = mode;
    MarkLayoutDirty();
  }

  void Fit(Axis axis);

 private:
  FitMode m_eHorizontal = FitMode::Unconstrained;
  FitMode m_eVertical = FitMode::Unconstrained;
};

}  // namespace engine::ui
