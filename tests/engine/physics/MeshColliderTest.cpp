/*
 * Casts rays along z at colliders built from flat quads and checks which colliders are met, in
 * what order and how far away. The fixture owns two meshes and gives each to a collider on its own
 * object; the tests then move, disable, refill or destroy parts of that set-up and cast again. A
 * collider works on the shape taken when its mesh was assigned, placed by its object's current
 * transform, so later mesh edits and object moves act differently.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Mesh;
using engine::MeshCollider;
using engine::Physics;
using engine::Vector3;

// An axis-aligned quad (two triangles) from (x0, y0) to (x1, y1) at depth z.
void AddQuad(std::vector<Vector3>& vertices, std::vector<int>& triangles, float x0, float y0, float x1, float y1,
             float z) {
  // Indices are relative to the vertices already present, so several quads can share one mesh:
  // with four vertices in place the new triangles are 4, 6, 5 and 5, 6, 7. Both triangles share
  // the diagonal between the second and third corner and wind the same way.
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}});
  triangles.insert(triangles.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
}

// Each entry is x0, y0, x1, y1, z. Vertices are set before triangles because the triangles index
// into them.
std::unique_ptr<Mesh> Quads(const std::vector<std::array<float, 5>>& quads) {
  auto mesh = std::make_unique<Mesh>();
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  for (const auto& q : quads) AddQuad(vertices, triangles, q[0], q[1], q[2], q[3], q[4]);
  mesh->SetVertices(std::move(vertices));
  EXPECT_TRUE(mesh->SetTriangles(std::move(triangles)));
  return mesh;
}

// The shape to draw and the line drawn so far, both at depth 0 as the draw-shape game has them.
class MeshColliderTest : public testing_support::DeviceTest {
 protected:
  MeshColliderTest()
      : model(Quads({{0, 0, 10, 10, 0}})),
        // Two pieces of line crossing over each other: one hit still.
        player(Quads({{5, -5, 6, 20, 0}, {-5, 5, 20, 6, 0}})),
        modelCollider(scene().CreateObject("ModelMesh").AddComponent<MeshCollider>()),
        playerCollider(scene().CreateObject("PlayerMesh").AddComponent<MeshCollider>()) {
    modelCollider.SetSharedMesh(model.get());
    playerCollider.SetSharedMesh(player.get());
  }

  // Returns the names in the order the ray cast reports its hits, which the tests rely on for
  // their ordering checks.
  std::vector<std::string> Names(Vector3 origin) {
    std::vector<std::string> names;
    for (const engine::RaycastHit& hit : Physics::Current().RaycastAllAlongZ(origin))
      names.push_back(hit.collider->name());
    return names;
  }

  // The fixture owns the meshes, and the colliders do not keep them alive. The colliders are
  // created in the order declared here, model first, and that order settles ties between equal
  // distances.
  std::unique_ptr<Mesh> model, player;
  MeshCollider& modelCollider;
  MeshCollider& playerCollider;
};

TEST_F(MeshColliderTest, ARayAlongZReturnsEveryColliderItMeetsOnceWithItsName) {
  playerCollider.transform().SetPosition({0, 0, -1});  // the line drawn just in front of the model
  struct Case {
    const char* name;
    Vector3 origin;
    std::vector<std::string> expected;
  };
  // The model covers 0 to 10 both ways; the line is an upright strip at x 5 to 6 and a level strip
  // at y 5 to 6. The point (5.5, 5.5) lies in both strips, yet the collider is listed once. Edges
  // and corners count as hits, and a start at z -0.5 has already passed the line at -1.
  const std::vector<Case> cases = {
      {"inside the model only", {2, 2, -100}, {"ModelMesh"}},
      {"on the line over the model: nearest first", {5.5f, 2, -100}, {"PlayerMesh", "ModelMesh"}},
      {"where the line crosses itself: still one hit", {5.5f, 5.5f, -100}, {"PlayerMesh", "ModelMesh"}},
      {"on the line off the model", {5.5f, 15, -100}, {"PlayerMesh"}},
      {"on the model's edge", {10, 3, -100}, {"ModelMesh"}},
      {"on the model's corner", {0, 0, -100}, {"ModelMesh"}},
      {"just outside", {10.001f, 3, -100}, {}},
      {"between the two depths", {5.5f, 2, -0.5f}, {"ModelMesh"}},
      {"behind both", {5.5f, 2, 1}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.origin), c.expected) << c.name;

  const auto hits = Physics::Current().RaycastAllAlongZ({5.5f, 2, -100});
  ASSERT_EQ(hits.size(), 2u);
  // From z -100 the line at -1 is 99 away and the model at 0 is 100 away, so the limit of 99.5
  // below lets through the line alone.
  EXPECT_FLOAT_EQ(hits[0].distance, 99);
  EXPECT_EQ(hits[1].point, (Vector3{5.5f, 2, 0}));
  EXPECT_EQ(Physics::Current().RaycastAllAlongZ({5.5f, 2, -100}, 99.5f).size(), 1u) << "within the distance only";
}

TEST_F(MeshColliderTest, OnlyEnabledCollidersOfActiveObjectsOnTheMasksLayersCount) {
  const Vector3 both{5.5f, 2, -100};
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"both", [] {}, {"ModelMesh", "PlayerMesh"}},  // equal distances: creation order
      {"collider disabled", [&] { playerCollider.SetEnabled(false); }, {"ModelMesh"}},
      {"object inactive", [&] { modelCollider.gameObject().SetActive(false); }, {"PlayerMesh"}},
      {"on the layer that ray casts ignore",
       [&] { modelCollider.gameObject().SetLayer(engine::LayerMask::kIgnoreRaycastLayer); },
       {"PlayerMesh"}},
      {"told to be destroyed", [&] { scene().Destroy(modelCollider.gameObject()); }, {"PlayerMesh"}},
  };
  // Each change is undone before the next row, so the rows do not add up. The row that destroys
  // the model's object has to stay last, since nothing here takes that back.
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(Names(both), c.expected) << c.name;
    playerCollider.SetEnabled(true);
    modelCollider.gameObject().SetActive(true);
    modelCollider.gameObject().SetLayer(0);
  }
}

// A builder refills the same mesh every frame: the collider keeps the shape it was given until
// it is cleared and given the mesh again, and follows its object when that moves.
TEST_F(MeshColliderTest, TheShapeIsBakedWhenAssignedAndFollowsTheObject) {
  // Height 30 is above the old line, which ends at y 20, and inside the quad from 25 to 35 added
  // below, so a hit there proves the new shape is in use.
  const Vector3 atNewPiece{5.5f, 30, -100};
  std::vector<Vector3> vertices = player->vertices();
  std::vector<int> triangles = player->triangles();
  AddQuad(vertices, triangles, 5, 25, 6, 35, 0);
  player->SetVertices(vertices);
  ASSERT_TRUE(player->SetTriangles(triangles));
  EXPECT_EQ(Names(atNewPiece), (std::vector<std::string>{})) << "the edit is not seen yet";

  playerCollider.SetSharedMesh(nullptr);
  EXPECT_EQ(playerCollider.triangleCount(), 0);
  EXPECT_EQ(Names({5.5f, 2, -100}), (std::vector<std::string>{"ModelMesh"})) << "cleared";
  playerCollider.SetSharedMesh(player.get());
  // Three quads of two triangles each: the two original strips and the added piece.
  EXPECT_EQ(playerCollider.triangleCount(), 6);
  EXPECT_EQ(Names(atNewPiece), (std::vector<std::string>{"PlayerMesh"}));

  playerCollider.transform().SetPosition({100, 0, 0});
  EXPECT_EQ(Names({105.5f, 30, -100}), (std::vector<std::string>{"PlayerMesh"}));
  EXPECT_EQ(Names(atNewPiece), (std::vector<std::string>{}));
  auto& root = scene().CreateObject("DrawRoot");
  // The collider keeps its place at x 100 when it gets its parent, so raising the root by 100
  // moves the hit from y 30 to y 130 and leaves x alone.
  playerCollider.transform().SetParent(&root.transform(), true);
  root.transform().SetPosition({0, 100, 0});  // a parent's move moves the baked shape too
  EXPECT_EQ(Names({105.5f, 130, -100}), (std::vector<std::string>{"PlayerMesh"}));
  root.transform().SetPosition({0, 0, 0});

  // The collider outlives its mesh here: the pointer it reports turns null, while ray casts go on
  // using its own baked triangles.
  player.reset();
  EXPECT_EQ(playerCollider.sharedMesh(), nullptr) << "a destroyed mesh reads absent";
  EXPECT_EQ(Names({105.5f, 30, -100}), (std::vector<std::string>{"PlayerMesh"})) << "the baked shape stays";
}

}  // namespace
