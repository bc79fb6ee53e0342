/*
 * Turns a screen point into the 2D colliders under it, for the event system. OnEnable registers a
 * callback that leads to Raycast, and OnDisable takes it back through m_token. Raycast maps the
 * point through the camera on the same object, asks Physics2D for the colliders there and appends
 * those within the clip range, sorted by depth.
 */
#include "engine/physics/Physics2DRaycaster.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void Physics2DRaycaster::OnEnable() {
  m_token = ui::EventSystem::Current().AddRaycaster(
      [self = Ref<Physics2DRaycaster>(this)](Vector2 screen, std::vector<ui::RaycastResult>& results) {
        // The callback holds a Ref, so a call after this component is gone does nothing.
        if (self) self->Raycast(screen, results);
      });
}

void Physics2DRaycaster::OnDisable() {
  // At device shutdown the event system may already be gone.
  if (auto* events = context().registry().Find<ui::EventSystem>()) events->RemoveRaycaster(m_token);
  m_token = {};
}

void Physics2DRaycaster::Raycast(Vector2 screen, std::vector<ui::RaycastResult>& results) const {
  const Camera* camera = GetComponent<Camera>();
  if (camera == nullptr || !camera->isActiveAndEnabled() || !isActiveAndEnabled()) return;
  const Vector3 viewport = camera->ScreenToViewportPoint({screen.x, screen.y, 0});
  if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1) return;
  const Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
  const Vector3 eye = camera->transform().position();
  const Vector3 forward = camera->transform().forward();
  // The list may already hold other entries; only those added from here on are sorted.
  const std::size_t first = results.size();
  for (Collider2D* collider : Physics2D::Current().OverlapPointAll({world.x, world.y}, m_eventMask)) {
    const Vector3 at = collider->transform().position();
    // Depth along the view axis, not straight-line distance: from an eye at z -10 looking along
    // +z, a collider at z 0 is at 10, whatever its x and y.
    const float distance = Vector3::Dot(at - eye, forward);
    if (distance < camera->nearClipPlane() || distance > camera->farClipPlane()) continue;
    ui::RaycastResult hit;
    hit.gameObject = Ref<GameObject>(collider->gameObject());
    hit.worldPosition = {world.x, world.y, at.z};
    hit.distance = distance;
    results.push_back(std::move(hit));
  }
  std::stable_sort(results.begin() + static_cast<std::ptrdiff_t>(first), results.end(),
                   [](const ui::RaycastResult& a, const ui::RaycastResult& b) { return a.distance < b.distance; });
}

}  // namespace engine
