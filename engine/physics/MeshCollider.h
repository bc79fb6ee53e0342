#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Mesh;

// A collider with the shape of a mesh's triangles, for ray casts (Physics::RaycastAllAlongZ).
// Assigning a mesh bakes its triangles as they are at that moment: later edits of the mesh are
// not seen until it is assigned again, which is why a builder clears the collider and gives it
// the rebuilt mesh. The baked triangles follow the object's placement.
class MeshCollider : public Component {
 public:
  MeshCollider();

  // Null clears the shape.
  void SetSharedMesh(const Mesh* mesh);
  // The mesh last assigned; null when none or destroyed since (the baked shape stays).
  const Mesh* sharedMesh() const { return m_mesh.Get(); }
  int triangleCount() const { return static_cast<int>(m_triangles.size()); }

  // Where a ray from `origin` along +z first meets a baked triangle at a distance in
  // [0, maxDistance], whether the collider counts or not. Triangles seen edge-on are missed.
  bool RaycastAlongZ(Vector3 origin, float maxDistance, Vector3& point) const;
  std::uint64_t serial() const { return m_nSerial; }

 private:
  // The placement as an affine map (origin and images of the unit axes): the world triangles
  // are kept until it changes.
  struct Placement {
    Vector3 origin, x, y, z;
    friend bool operator==(const Placement&, const Placement&) = default;
  };
  Placement CurrentPlacement() const;
  void RefreshWorld() const;

  Ref<const Mesh> m_mesh;
  std::vector<std::array<Vector3, 3>> m_triangles;  // local units
  mutable std::vector<std::array<Vector3, 3>> m_world;
  mutable Placement m_placement{};
  mutable std::array<float, 4> m_bounds{};  // world min x, max x, min y, max y
  mutable bool m_bWorldValid = false;
  std::uint64_t m_nSerial = 0;
};

}  // namespace engine
