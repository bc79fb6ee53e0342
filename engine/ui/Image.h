#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

// A sprite (or a plain rectangle of its colour without one) drawn in its object's rectangle.
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  const std::shared_ptr<const Sprite>& sprite() const { return m_sprite; }
  void SetSprite(std::shared_ptr<const Sprite> sprite) {
    m_sprite = std::move(sprite);
    MarkLayoutDirty();
  }
  // Loads the sprite by resource path; a missing picture leaves the image without sprite (and says so).
  void SetSprite(const std::string& path);

  Type type() const { return m_eType; }
  void SetType(Type type) { m_eType = type; }
  FillMethod fillMethod() const { return m_eFillMethod; }
  void SetFillMethod(FillMethod method) { m_eFillMethod = method; }
  float fillAmount() const { return m_fFillAmount; }
  void SetFillAmount(float amount);
  bool fillClockwise() const { return m_bFillClockwise; }
  void SetFillClockwise(bool clockwise) { m_bFillClockwise = clockwise; }
  int fillOrigin() const { return m_nFillOrigin; }
  void SetFillOrigin(int origin) { m_nFillOrigin = origin; }
  bool preserveAspect() const { return m_bPreserveAspect; }
  void SetPreserveAspect(bool preserve) { m_bPreserveAspect = preserve; }
  // A pointer hits only where the sprite's alpha reaches this (0 = the whole rectangle).
  float alphaHitTestMinimumThreshold() const { return m_fAlphaThreshold; }
  void SetAlphaHitTestMinimumThreshold(float threshold) { m_fAlphaThreshold = threshold; }

  // Sizes the rectangle to the sprite's pixels (one pixel per reference unit).
  void SetNativeSize();

 protected:
  bool IsRaycastLocationValid(Vector3 world) const override;

 private:
  std::shared_ptr<const Sprite> m_sprite;
  Type m_eType = Type::Simple;
  FillMethod m_eFillMethod = FillMethod::Radial360;
  float m_fFillAmount = 1;
  bool m_bFillClockwise = true;
  int m_nFillOrigin = 0;
  bool m_bPreserveAspect = false;
  float m_fAlphaThreshold = 0;
};

}  // namespace engine::ui
