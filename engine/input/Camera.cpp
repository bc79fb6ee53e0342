/*
 * Finds the main camera and converts points between screen pixels, viewport fractions and world
 * space, with an orthographic projection. The viewport is the middle stage: the conversions
 * between screen and world chain two steps through it. Pixel sizes come from pixelRect, which
 * reads the application's screen size at each call, so results follow a resize.
 */
#include "engine/input/Camera.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Camera* Camera::main() {
  Context* context = Context::Current();
  if (context == nullptr) return nullptr;
  // From the scene's list of cameras, not a walk of the scene: the game asks for it all the time.
  const Scene& scene = context->scene();
  Camera* first = nullptr;
  for (Component* c : scene.Tracked(TrackedKind::Camera)) {
    auto* camera = static_cast<Camera*>(c);
    if (!camera->m_bMain || !camera->isActiveAndEnabled()) continue;
    // Among several enabled main cameras the first in scene order wins, whatever their order in
    // the tracked list.
    if (first == nullptr || scene.InSceneOrder(*camera, *first)) first = camera;
  }
  return first;
}

ScreenRect Camera::pixelRect() const {
  const Application& app = context().application();
  const auto w = static_cast<float>(app.screenWidth());
  const auto h = static_cast<float>(app.screenHeight());
  return {m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h};
}

float Camera::aspect() const {
  const ScreenRect r = pixelRect();
  // A rectangle without height gives 1, which avoids a division by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  const ScreenRect r = pixelRect();
  // With a rectangle at x 100 and 200 wide, screen x 150 gives 0.25. z passes through unchanged.
  return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  const ScreenRect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const float halfHeight = m_fOrthographicSize;
  const float halfWidth = halfHeight * aspect();
  // The orthographic size is half the view's height. With size 5 and aspect 2 the half width is
  // 10, so viewport x 0.75 lies 5 units right of the camera.
  const Vector3 local{(viewport.x - 0.5f) * 2 * halfWidth, (viewport.y - 0.5f) * 2 * halfHeight, viewport.z};
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const float halfHeight = m_fOrthographicSize;
  const float halfWidth = halfHeight * aspect();
  // Undoes ViewportToWorldPoint in reverse: position first, then rotation. The transform's scale
  // plays no part in either.
  const Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  // A view of zero size maps to its centre, 0.5.
  return {halfWidth != 0 ? local.x / (2 * halfWidth) + 0.5f : 0.5f,
          halfHeight != 0 ? local.y / (2 * halfHeight) + 0.5f : 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }
Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

}  // namespace engine
