/*
 * Bakes a mesh into local-space triangles and casts rays along +z against their world-space
 * copies. SetSharedMesh fills the local set, RefreshWorld turns it into world triangles and xy
 * bounds when the shape or the placement has changed, and RaycastAlongZ starts with that refresh
 * before testing. The cached world data is mutable state behind const methods, so even a cast can
 * write to the collider.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  // The placement may be unchanged, so only this flag makes the next cast drop the old shape's
  // world triangles.
  m_bWorldValid = false;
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

MeshCollider::Placement MeshCollider::CurrentPlacement() const {
  const Vector3 origin = transform().TransformPoint({0, 0, 0});
  return {origin, transform().TransformPoint({1, 0, 0}) - origin, transform().TransformPoint({0, 1, 0}) - origin,
          transform().TransformPoint({0, 0, 1}) - origin};
}

void MeshCollider::RefreshWorld() const {
  const Placement placement = CurrentPlacement();
  if (m_bWorldValid && placement == m_placement) return;
  m_placement = placement;
  m_bWorldValid = true;
  m_world.resize(m_triangles.size());
  // An empty range: with no triangles the bounds stay inverted and each cast is turned away by the
  // bounds test.
  m_bounds = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (std::size_t i = 0; i < m_triangles.size(); ++i) {
    for (std::size_t v = 0; v < 3; ++v) {
      const Vector3 l = m_triangles[i][v];
      const Vector3 w = placement.origin + placement.x * l.x + placement.y * l.y + placement.z * l.z;
      m_world[i][v] = w;
      m_bounds = {std::min(m_bounds[0], w.x), std::max(m_bounds[1], w.x), std::min(m_bounds[2], w.y),
                  std::max(m_bounds[3], w.y)};
    }
  }
}

bool MeshCollider::RaycastAlongZ(Vector3 origin, float maxDistance, Vector3& point) const {
  RefreshWorld();
  if (!(origin.x >= m_bounds[0] && origin.x <= m_bounds[1] && origin.y >= m_bounds[2] && origin.y <= m_bounds[3]))
    return false;
  bool hit = false;
  float nearest = maxDistance;
  for (const auto& [a, b, c] : m_world) {
    // Example: a (0, 0, 2), b (4, 0, 6), c (0, 4, 10) and a ray at x 1, y 1 give area 16, weights
    // 0.5, 0.25 and 0.25, and z 1 + 1.5 + 2.5 = 5.
    const float area = Edge(a, b, c);
    if (area == 0 || std::isnan(area)) continue;
    // Barycentric weights; all of one sign (or zero, on an edge) inside, whichever the winding.
    const float wa = Edge(b, c, origin) / area;
    const float wb = Edge(c, a, origin) / area;
    const float wc = Edge(a, b, origin) / area;
    if (!(wa >= 0 && wb >= 0 && wc >= 0)) continue;
    const float z = wa * a.z + wb * b.z + wc * c.z;
    const float distance = z - origin.z;
    // Written as a negated test so that a NaN distance is rejected too; `nearest` starts at
    // maxDistance, so a hit exactly at the limit counts.
    if (!(distance >= 0 && distance <= nearest)) continue;
    if (hit && distance == nearest) continue;  // the first of equal triangles stands
    hit = true;
    nearest = distance;
    point = {origin.x, origin.y, z};
  }
  return hit;
}

}  // namespace engine
