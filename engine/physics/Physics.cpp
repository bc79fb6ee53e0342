/*
 * Keeps the registered mesh colliders and answers ray casts over them. Colliders join through Add
 * at construction; a cast first drops the dead references, then collects the hits and sorts them.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/physics/MeshCollider.h"

namespace engine {

Physics& Physics::Current() { return Context::Require().registry().Get<Physics>(); }

std::uint64_t Physics::Add(MeshCollider& collider) {
  m_colliders.emplace_back(&collider);
  return ++m_nextSerial;
}

std::vector<RaycastHit> Physics::RaycastAllAlongZ(Vector3 origin, float maxDistance, std::uint32_t layerMask) {
  // The loop below dereferences Get() without a null check, so dead references must go first.
  std::erase_if(m_colliders, [](const Ref<MeshCollider>& c) { return !c; });
  std::vector<RaycastHit> hits;
  for (const Ref<MeshCollider>& ref : m_colliders) {
    MeshCollider* collider = ref.Get();
    if (!collider->isActiveAndEnabled() || collider->gameObject().IsPendingDestroyInHierarchy()) continue;
    if (!LayerMask::Contains(layerMask, collider->gameObject().layer())) continue;
    RaycastHit hit;
    if (!collider->RaycastAlongZ(origin, maxDistance, hit.point)) continue;
    hit.collider = ref;
    hit.distance = hit.point.z - origin.z;
    hits.push_back(std::move(hit));
  }
  // Stable, because the hits were gathered in creation order and ties must keep it.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace engine
