/*
 * Checks that engine::Ref reads as absent once its target is destroyed, and that the scene's
 * update pass copes with objects being destroyed while it runs. The tests build objects in the
 * fixture's scene, destroy them either at once or deferred, and advance the frame with Step(),
 * after which a deferred destruction has taken effect. Marker counts its Update calls, so a
 * skipped or repeated component shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "tests/testing/Testing.h"

namespace {

struct Marker : engine::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

class RefTest : public testing_support::DeviceTest {};

TEST_F(RefTest, ReadsAbsentOnlyOnceTheObjectIsReallyDestroyed) {
  auto& go = scene().CreateObject("go");
  engine::Ref<Marker> ref = &go.AddComponent<Marker>();
  engine::Ref<engine::GameObject> obj = &go;
  EXPECT_TRUE(ref);
  scene().Destroy(go);
  EXPECT_TRUE(ref) << "deferred destruction keeps the object until the end of the frame";
  Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(obj);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(RefTest, AbsentReferencesAreEqual) {
  engine::Ref<Marker> never;
  auto& go = scene().CreateObject("go");
  engine::Ref<Marker> destroyed = &go.AddComponent<Marker>();
  engine::Ref<Marker> live = &scene().CreateObject("other").AddComponent<Marker>();
  scene().DestroyImmediate(go);
  EXPECT_TRUE(never == destroyed);
  EXPECT_FALSE(live == destroyed);
  EXPECT_TRUE(live == engine::Ref<Marker>(live.Get()));
  engine::Ref<engine::Component> base = live;  // converts to a base reference
  EXPECT_TRUE(base == live);
}

TEST_F(RefTest, DestroyingOneComponentKeepsTheObject) {
  auto& go = scene().CreateObject("go");
  engine::Ref<Marker> m = &go.AddComponent<Marker>();
  scene().Destroy(*m);
  Step();
  EXPECT_FALSE(m);
  EXPECT_EQ(go.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(scene().Find("go"), &go);
}

// A component that destroys others (and itself) during Update: the pass must neither crash nor
// skip or repeat anyone.
TEST_F(RefTest, DestructionDuringIterationIsSafe) {
  struct Killer : engine::Component {
    std::vector<engine::Ref<engine::GameObject>> victims;
    void Update() override {
      for (auto& v : victims)
        if (v) scene().DestroyImmediate(*v);
      // Has to come last: it destroys the object that owns this component, and the loop above
      // still reads the victims member.
      scene().DestroyImmediate(gameObject());
    }
    engine::Scene& scene() { return gameObject().scene(); }
  };
  std::vector<engine::Ref<Marker>> before, after;
  for (int i = 0; i < 3; ++i) before.emplace_back(&scene().CreateObject("b").AddComponent<Marker>());
  auto& killer = scene().CreateObject("killer").AddComponent<Killer>();
  std::vector<engine::Ref<engine::GameObject>> targets;
  for (int i = 0; i < 3; ++i) {
    auto& m = scene().CreateObject("a").AddComponent<Marker>();
    after.emplace_back(&m);
    // Objects 0 and 2 become victims while 1 between them survives, so the pass meets a gap on
    // either side of a live component.
    if (i != 1) killer.victims.emplace_back(&m.gameObject());
  }
  Step();
  for (auto& m : before) EXPECT_EQ(m->updates, 1);
  EXPECT_FALSE(after[0]);
  EXPECT_EQ(after[1]->updates, 1);
  EXPECT_FALSE(after[2]);
  Step();
  EXPECT_EQ(after[1]->updates, 2);
  // The three "b" objects and the surviving "a" make 4; the killer and its two victims are gone.
  EXPECT_EQ(scene().objectCount(), 4u);
}

TEST_F(RefTest, OnDestroyMayDestroyMoreInTheSameFrame) {
  struct Chain : engine::Component {
    engine::Ref<engine::GameObject> next;
    void OnDestroy() override {
      if (next) gameObject().scene().Destroy(*next);
    }
  };
  auto& a = scene().CreateObject("a");
  auto& b = scene().CreateObject("b");
  a.AddComponent<Chain>().next = &b;
  engine::Ref<engine::GameObject> rb = &b;
  // Only a is destroyed here. Its OnDestroy requests the destruction of b, and the single Step()
  // below must carry out both.
  scene().Destroy(a);
  Step();
  EXPECT_FALSE(rb);
}

}  // namespace
