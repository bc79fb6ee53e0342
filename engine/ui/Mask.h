#pragma once

#include "engine/Component.h"

namespace engine::ui {

// Clips the drawing of its object's subtree to the object's rectangle; pointers outside that
// rectangle reach nothing inside it either.
class Mask : public Component {
 public:
  // Whether the graphic on the mask's own object is drawn, or only clips.
  bool showMaskGraphic() const { return m_bShowMaskGraphic; }
  void SetShowMaskGraphic(bool show) { m_bShowMaskGraphic = show; }

 private:
  bool m_bShowMaskGraphic = true;
};

}  // namespace engine::ui
