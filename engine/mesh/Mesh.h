#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Asset.h"

namespace engine {

// A triangle mesh built in code: what a renderer draws and a mesh collider reads. Per-vertex
// channels are either empty or as long as the vertex list; triangles are index triples.
class Mesh final : public Asset {
 public:
  explicit Mesh(std::string name = "Mesh") : Asset(std::move(name)) {}

  const std::vector<Vector3>& vertices() const { return m_vertices; }
  const std::vector<int>& triangles() const { return m_triangles; }
  const std::vector<Vector2>& uv() const { return m_uv; }
  const std::vector<Vector2>& uv2() const { return m_uv2; }
  const std::vector<Color>& colors() const { return m_colors; }
  const std::vector<Vector3>& normals() const { return m_normals; }
  int vertexCount() const { return static_cast<int>(m_vertices.size()); }

  // Replacing the vertices drops every channel of another length and any triangle that now
  // points past the end, so the mesh never refers outside itself.
  void SetVertices(std::vector<Vector3> vertices);
  // False (and nothing changed) when the count is not a multiple of 3 or an index is out of range.
  bool SetTriangles(std::vector<int> triangles);
  // Each channel is refused (false, unchanged) unless empty or as long as the vertex list.
  bool SetUV(std::vector<Vector2> uv) { return SetChannel(m_uv, std::move(uv)); }
  bool SetUV2(std::vector<Vector2> uv2) { return SetChannel(m_uv2, std::move(uv2)); }
  bool SetColors(std::vector<Color> colors) { return SetChannel(m_colors, std::move(colors)); }
  bool SetNormals(std::vector<Vector3> normals) { return SetChannel(m_normals, std::move(normals)); }

  // Empties every channel.
  void Clear();

  // Bumped by every change, so a renderer or collider knows when to refresh what it derived.
  std::uint64_t version() const { return m_version; }

  std::int64_t RuntimeMemorySize() const override;

 private:
  template <class T>
  bool SetChannel(std::vector<T>& channel, std::vector<T> values) {
    if (!values.empty() && values.size() != m_vertices.size()) return false;
    channel = std::move(values);
    ++m_version;
    return true;
  }
  template <class T>
  void DropIfMismatched(std::vector<T>& channel) {
    if (channel.size() != m_vertices.size()) channel.clear();
  }

  std::vector<Vector3> m_vertices;
  std::vector<int> m_triangles;
  std::vector<Vector2> m_uv;
  std::vector<Vector2> m_uv2;
  std::vector<Color> m_colors;
  std::vector<Vector3> m_normals;
  std::uint64_t m_version = 0;
};

}  // namespace engine
