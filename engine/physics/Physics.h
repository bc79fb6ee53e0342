#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {

class MeshCollider;

struct RaycastHit {
  Ref<MeshCollider> collider;  // its name() is the hit object's name
  Vector3 point;
  float distance = 0;
};

// The device's 3D ray casts against mesh colliders. The game's 3D queries all look along the
// cameras' view axis, so rays run along +z: a hit is a triangle whose xy projection holds the
// ray's start and that lies in front of it.
class Physics {
 public:
  // The current device's world.
  static Physics& Current();

  // Every mesh collider the ray meets within maxDistance, at most one hit each (its nearest),
  // nearest first, equal distances in creation order. Only enabled colliders on active objects
  // not about to be destroyed, on the mask's layers, count.
  std::vector<RaycastHit> RaycastAllAlongZ(Vector3 origin, float maxDistance = std::numeric_limits<float>::infinity(),
                                           std::uint32_t layerMask = LayerMask::kDefaultRaycastLayers);

 private:
  friend class MeshCollider;
  std::uint64_t Add(MeshCollider& collider);
  std::vector<Ref<MeshCollider>> m_colliders;
  std::uint64_t m_nextSerial = 0;
};

}  // namespace engine
