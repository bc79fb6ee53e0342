/*
 * Keeps triangles and per-vertex channels consistent with the vertex list, and raises the version
 * on each successful change so that derived data can be refreshed.
 */
#include "engine/mesh/Mesh.h"

#include <algorithm>

namespace engine {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  m_vertices = std::move(vertices);
  DropIfMismatched(m_uv);
  DropIfMismatched(m_uv2);
  DropIfMismatched(m_colors);
  DropIfMismatched(m_normals);
  const int count = vertexCount();
  // One stale index empties the whole list: cutting 4 vertices to 3 with triangles 0 1 2 and 0 2 3
  // leaves none. Negative indices need no test, as SetTriangles refuses them.
  if (std::any_of(m_triangles.begin(), m_triangles.end(), [count](int i) { return i >= count; })) m_triangles.clear();
  ++m_version;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
  const int count = vertexCount();
  if (triangles.size() % 3 != 0) return false;
  if (std::any_of(triangles.begin(), triangles.end(), [count](int i) { return i < 0 || i >= count; })) return false;
  m_triangles = std::move(triangles);
  ++m_version;
  return true;
}

void Mesh::Clear() {
  m_vertices.clear();
  m_triangles.clear();
  m_uv.clear();
  m_uv2.clear();
  m_colors.clear();
  m_normals.clear();
  ++m_version;
}

std::int64_t Mesh::RuntimeMemorySize() const {
  auto bytes = [](const auto& v) { return static_cast<std::int64_t>(v.size() * sizeof(v[0])); };
  return bytes(m_vertices) + bytes(m_triangles) + bytes(m_uv) + bytes(m_uv2) + bytes(m_colors) + bytes(m_normals);
}

}  // namespace engine
