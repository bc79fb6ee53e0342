// Cost of the mini-games' physics queries, against the 33.3 ms of a frame at 30 fps: the contact
// step over a field of 2D colliders, and the draw-shape game's ray casts against a drawn line.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Simulation.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"

namespace {

// N colliders on a grid, every fourth one a trigger, the triggers drifting through the others.
void BM_ContactStep(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  engine::ContextScope scope(device);
  const auto count = static_cast<int>(state.range(0));
  std::vector<engine::Transform*> movers;
  for (int i = 0; i < count; ++i) {
    auto& go = device.scene().CreateObject("c");
    go.transform().SetPosition({static_cast<float>(i % 20) * 60, static_cast<float>(i / 20) * 60, 0});
    auto& circle = go.AddComponent<engine::CircleCollider2D>();
    circle.SetRadius(25);
    if (i % 4 == 0) {
      circle.SetIsTrigger(true);
      movers.push_back(&go.transform());
    }
  }
  float x = 0;
  for (auto _ : state) {
    x += 7;
    for (engine::Transform* t : movers)
      t->SetLocalPosition(t->localPosition() + engine::Vector3{x > 600 ? -7.f : 7.f, 0, 0});
    if (x > 1200) x = 0;
    engine::Physics2D::Current().Step();
  }
  state.counters["colliders"] = count;
}
BENCHMARK(BM_ContactStep)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// A line of N pieces (two triangles each) and the model shape; 8 rays a frame, as a fast stroke
// tests several points.
void BM_RaycastAllAlongZ(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  engine::ContextScope scope(device);
  const auto pieces = static_cast<int>(state.range(0));
  auto mesh = std::make_unique<engine::Mesh>();
  std::vector<engine::Vector3> vertices;
  std::vector<int> triangles;
  for (int i = 0; i < pieces; ++i) {
    const float x = static_cast<float>(i) * 4;
    const int b = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {{x, 0, 0}, {x + 4, 0, 0}, {x, 10, 0}, {x + 4, 10, 0}});
    triangles.insert(triangles.end(), {b, b + 2, b + 1, b + 1, b + 2, b + 3});
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  auto& root = device.scene().CreateObject("Shapes");
  for (const char* name : {"ModelMesh", "PlayerMesh"}) {
    auto& go = device.scene().CreateObject(name, &root.transform());
    go.AddComponent<engine::MeshCollider>().SetSharedMesh(mesh.get());
  }
  std::size_t hits = 0;
  for (auto _ : state)
    for (int r = 0; r < 8; ++r)
      hits += engine::Physics::Current().RaycastAllAlongZ({static_cast<float>(r * pieces) / 2, 5, -100}).size();
  benchmark::DoNotOptimize(hits);
  state.counters["triangles"] = pieces * 4;
}
BENCHMARK(BM_RaycastAllAlongZ)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
