#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

class Canvas;
class RectTransform;

// Something a canvas draws: a rectangle with a colour, and a target for pointer raycasts unless
// told otherwise. Adding one gives its object a RectTransform.
class Graphic : public Component {
 public:
  Color color() const { return m_color; }
  void SetColor(Color color) {
    m_color = color;
    m_bColorGiven = true;
  }
  // The colour was given (SetColor) rather than left at its default; a text left at its default
  // is drawn in an ink that reads over what lies under it.
  bool colorGiven() const { return m_bColorGiven; }
  void SetAlpha(float alpha) { m_color.a = alpha; }
  bool raycastTarget() const { return m_bRaycastTarget; }
  void SetRaycastTarget(bool target) { m_bRaycastTarget = target; }

  RectTransform& rectTransform() const;
  // The nearest enabled canvas at or above the object; null outside any canvas.
  Canvas* canvas() const;
  // The colour as drawn: the alpha multiplied by every canvas group above.
  Color EffectiveColor() const;

  // A pointer at this world point hits the graphic: it is active and a raycast target, the point
  // lies in its rectangle and in every mask above it, no canvas group above stops raycasts, and
  // the graphic's own test agrees.
  bool Raycast(Vector3 world) const;

 protected:
  void Awake() override;
  // The graphic's own test, such as an image's alpha threshold.
  virtual bool IsRaycastLocationValid(Vector3 /*world*/) const { return true; }

 private:
  Color m_color = Color::White();
  bool m_bRaycastTarget = true;
  bool m_bColorGiven = false;
  // canvas() as last found, and the scene's structure version then.
  mutable Canvas* m_canvas = nullptr;
  mutable std::uint64_t m_canvasAt = ~std::uint64_t{0};
};

}  // namespace engine::ui
