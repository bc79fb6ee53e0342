#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/physics/LayerMask.h"
#include "engine/ui/EventData.h"

namespace engine {

// Lets the event system's pointers reach the 2D colliders that the camera on its object sees:
// a press on a collider goes to the pointer handlers of the collider's object (or of its nearest
// ancestor that has one), drags keep going to the object that began them, and every pointer
// event lists the objects under the pointer front first. UI graphics stay in front of every
// world object; among colliders the nearest to the camera along its view axis comes first, and
// colliders at the same depth come in creation order. Only colliders between the camera's clip
// planes and points inside its viewport are hit.
class Physics2DRaycaster : public Component {
 public:
  // Layers whose colliders take pointers.
  std::uint32_t eventMask() const { return m_eventMask; }
  void SetEventMask(std::uint32_t mask) { m_eventMask = mask; }

  // Adds what lies under the screen point, front first; what the event system calls.
  void Raycast(Vector2 screen, std::vector<ui::RaycastResult>& results) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint32_t m_eventMask = LayerMask::kDefaultRaycastLayers;
  EventToken m_token;
};

}  // namespace engine
