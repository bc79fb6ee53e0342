#include <gtest/gtest.h>

#include "engine/mesh/Mesh.h"

namespace {

using engine::Color;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

std::vector<Vector3> Quad() { return {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}; }

TEST(MeshTest, ChannelsMustMatchTheVertexCount) {
  Mesh mesh;
  mesh.SetVertices(Quad());
  EXPECT_TRUE(mesh.SetUV(std::vector<Vector2>(4)));
  EXPECT_FALSE(mesh.SetUV2(std::vector<Vector2>(3)));
  EXPECT_FALSE(mesh.SetColors(std::vector<Color>(5)));
  EXPECT_TRUE(mesh.SetNormals({}));
  EXPECT_EQ(mesh.uv().size(), 4u);
  EXPECT_TRUE(mesh.uv2().empty());
  EXPECT_TRUE(mesh.colors().empty());
}

TEST(MeshTest, TrianglesNeverPointOutsideTheVertices) {
  Mesh mesh;
  mesh.SetVertices(Quad());
  EXPECT_FALSE(mesh.SetTriangles({0, 1, 4})) << "index past the end";
  EXPECT_FALSE(mesh.SetTriangles({0, 1, -1}));
  EXPECT_FALSE(mesh.SetTriangles({0, 1}));
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 1, 3, 2}));
  mesh.SetUV(std::vector<Vector2>(4));
  // Fewer vertices: what would point past the end goes, as do channels of the old length.
  mesh.SetVertices({{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_TRUE(mesh.uv().empty());
}

TEST(MeshTest, EveryChangeBumpsTheVersionAndClearEmptiesAll) {
  Mesh mesh;
  const auto v0 = mesh.version();
  mesh.SetVertices(Quad());
  mesh.SetTriangles({0, 1, 2});
  mesh.SetColors(std::vector<Color>(4, Color::White()));
  EXPECT_EQ(mesh.version(), v0 + 3);
  EXPECT_EQ(mesh.RuntimeMemorySize(),
            static_cast<std::int64_t>(4 * sizeof(Vector3) + 3 * sizeof(int) + 4 * sizeof(Color)));
  mesh.Clear();
  EXPECT_EQ(mesh.vertexCount(), 0);
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_TRUE(mesh.colors().empty());
  EXPECT_EQ(mesh.RuntimeMemorySize(), 0);
}

}  // namespace
