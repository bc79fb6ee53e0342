#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A rectangle in normalised or pixel units: origin at the bottom left, y up.
struct ScreenRect {
  float x = 0, y = 0, width = 1, height = 1;
  friend constexpr bool operator==(ScreenRect, ScreenRect) = default;
};

// Orthographic camera looking along its forward axis (+z unrotated): x and y of a world point do
// not depend on its depth. Screen points are pixels of the device's screen (bottom left, y up)
// with z the distance along the view axis; viewport points are 0..1 across the camera's own
// rectangle, which letterboxing narrows.
class Camera : public Component {
 public:
  Camera() : Component(TrackedKind::Camera) {}
  // The first active, enabled camera marked main, in scene order; null when there is none.
  static Camera* main();

  bool isMain() const { return m_bMain; }
  void SetMain(bool main) { m_bMain = main; }
  // Half the visible height in world units.
  float orthographicSize() const { return m_fOrthographicSize; }
  void SetOrthographicSize(float size) { m_fOrthographicSize = size; }
  float nearClipPlane() const { return m_fNear; }
  void SetNearClipPlane(float distance) { m_fNear = distance; }
  float farClipPlane() const { return m_fFar; }
  void SetFarClipPlane(float distance) { m_fFar = distance; }
  // The part of the screen it draws to, normalised.
  ScreenRect rect() const { return m_rect; }
  void SetRect(ScreenRect rect) { m_rect = rect; }
  ScreenRect pixelRect() const;
  float aspect() const;
  Color backgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(Color color) { m_backgroundColor = color; }

  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;

 private:
  bool m_bMain = true;
  float m_fOrthographicSize = 5;
  float m_fNear = 0.3f;
  float m_fFar = 1000;
  ScreenRect m_rect;
  Color m_backgroundColor{0, 0, 0, 1};
};

}  // namespace engine
