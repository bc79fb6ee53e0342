#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

// Twice the signed area of (a, b, p) on the xy plane.
float Edge(Vector3 a, Vector3 b, Vector3 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

// Components are built inside AddComponent, with their device current.
MeshCollider::MeshCollider() : m_nSerial(Physics::Current().Add(*this)) {}

void MeshCollider::SetSharedMesh(const Mesh* mesh) {
  m_mesh = mesh;
  m_triangles.clear();
  if (mesh == nullptr) return;
  const std::vector<Vector3>& vertices = mesh->vertices();
  const std::vector<int>& indices = mesh->triangles();
  m_triangles.reserve(indices.size() / 3);
  // Mesh keeps its indices in range and in threes.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    m_triangles.push_back({vertices[static_cast<std::size_t>(indices[i])],
                           vertices[static_cast<std::size_t>(indices[i + 1])],
                           vertices[static_cast<std::size_t>(indices[i + 2])]});
}

bool MeshCollider::RaycastAlongZ(Vector3 origin, float maxDistance, Vector3& point) const {
  bool hit = false;
  float nearest = maxDistance;
  for (const auto& local : m_triangles) {
    const Vector3 a = transform().TransformPoint(local[0]);
    const Vector3 b = transform().TransformPoint(local[1]);
    const Vector3 c = transform().TransformPoint(local[2]);
    const float area = Edge(a, b, c);
    if (area == 0 || std::isnan(area)) continue;
    // Barycentric weights; all of one sign (or zero, on an edge) inside, whichever the winding.
    const float wa = Edge(b, c, origin) / area;
    const float wb = Edge(c, a, origin) / area;
    const float wc = Edge(a, b, origin) / area;
    if (!(wa >= 0 && wb >= 0 && wc >= 0)) continue;
    const float z = wa * a.z + wb * b.z + wc * c.z;
    const float distance = z - origin.z;
    if (!(distance >= 0 && distance <= nearest)) continue;
    if (hit && distance == nearest) continue;  // the first of equal triangles stands
    hit = true;
    nearest = distance;
    point = {origin.x, origin.y, z};
  }
  return hit;
}

}  // namespace engine
