/*
 * Checks a pool that clones a template component's object, parks the clones inactive under a
 * container, hands them out and takes them back. The fixture registers and instantiates the
 * template and makes the container; tests must call Init before the pool hands anything out.
 * Instances move between a parked list and a used list, whose counts reveal the pool's state: -1
 * means uninitialised, 0 means empty. Destruction inside and outside the pool, double returns and
 * repeated Init calls are covered as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "tests/testing/Testing.h"
#include "toolkit/qvObjectPool.h"

namespace {

// Counts its own wake-ups, which lets tests tell a clone that was only parked from one that has
// been activated.
class PopItem : public engine::Component {
 public:
  int m_nAwakeCount = 0;

 protected:
  void Awake() override { ++m_nAwakeCount; }
};

class qvObjectPoolTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    device().catalogue().RegisterPrefab("ScorePop", [](engine::GameObject& root) { root.AddComponent<PopItem>(); });
    engine::GameObject* go = scene().Instantiate("ScorePop", nullptr, false);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // template.
    ASSERT_NE(go, nullptr);
    prefab = go->GetComponent<PopItem>();
    container = &scene().CreateObject("Container").transform();
    // Away from the origin, so a parked instance at local zero differs from one at world zero.
    container->SetPosition({100, 0, 0});
  }

  std::vector<PopItem*> Take(int n, engine::Transform* parent = nullptr) {
    std::vector<PopItem*> out;
    for (int i = 0; i < n; ++i) out.push_back(pool.GetInstance(parent));
    return out;
  }

  qvObjectPool<PopItem> pool;
  PopItem* prefab = nullptr;
  engine::Transform* container = nullptr;
};

TEST_F(qvObjectPoolTest, InitParksInactiveClonesAndGrowsOnDemand) {
  pool.Init(prefab, 10, container);
  EXPECT_EQ(pool.GetPooledInstanceCount(), 10);
  EXPECT_EQ(pool.GetUsedInstanceCount(), 0);
  // The local keeps the list alive. Before C++23, looping straight over value() of the temporary
  // optional would read a destroyed vector.
  const auto parkedList = pool.CopyInstanceArray().value();
  for (const auto& parked : parkedList) {
    ASSERT_TRUE(parked);
    EXPECT_FALSE(parked->gameObject().activeSelf());
    EXPECT_EQ(parked->transform().parent(), container);
    EXPECT_EQ(parked->m_nAwakeCount, 0) << "a parked clone has not woken";
  }

  // One more than the ten parked, so the last request has to be met with a new clone.
  auto taken = Take(11);
  EXPECT_EQ(pool.GetPooledInstanceCount(), 0);
  EXPECT_EQ(pool.GetUsedInstanceCount(), 11);
  for (PopItem* item : taken) {
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->gameObject().activeInHierarchy());
    EXPECT_EQ(item->m_nAwakeCount, 1) << "woken when first handed out";
  }
  EXPECT_NE(taken[10], taken[9]);
}

TEST_F(qvObjectPoolTest, GetInstancePlacesUnderTheParentAtTheLocalPosition) {
  pool.Init(prefab, 1, container);
  auto& parent = scene().CreateObject("Parent").transform();
  // With the parent at y = 50, the local position (3, 4, 0) is not the world position, so mixing
  // the two up would fail the check.
  parent.SetPosition({0, 50, 0});
  PopItem* item = pool.GetInstance({3, 4, 0}, &parent);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->transform().parent(), &parent);
  EXPECT_EQ(item->transform().localPosition(), engine::Vector3(3, 4, 0));
  ASSERT_EQ(pool.UsedInstanceArray().size(), 1u);
  EXPECT_EQ(pool.UsedInstanceArray()[0].Get(), item);

  PopItem* top = pool.GetInstance(engine::Vector3{7, 0, 0});
  EXPECT_EQ(top->transform().parent(), nullptr) << "no parent: the top of the scene";
  EXPECT_EQ(top->transform().position(), engine::Vector3(7, 0, 0));
}

TEST_F(qvObjectPoolTest, PoolObjectParksTheInstanceAtTheContainerOrigin) {
  // A pool of size 0 is initialised but empty, so the first request clones.
  pool.Init(prefab, 0, container);
  auto& parent = scene().CreateObject("Parent").transform();
  PopItem* item = pool.GetInstance({5, 5, 5}, &parent);
  // Scale and rotation are changed first, as otherwise the checks for their reset would pass
  // without any reset.
  item->transform().SetLocalScale({2, 2, 2});
  item->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 45));

  pool.PoolObject(item);
  EXPECT_FALSE(item->gameObject().activeSelf());
  EXPECT_EQ(item->transform().parent(), container);
  EXPECT_EQ(item->transform().localPosition(), engine::Vector3{});
  EXPECT_EQ(item->transform().localScale(), engine::Vector3::One());
  EXPECT_EQ(item->transform().localRotation(), engine::Quaternion::Identity());
  EXPECT_EQ(pool.GetUsedInstanceCount(), 0);
  EXPECT_EQ(pool.GetPooledInstanceCount(), 1);
}

TEST_F(qvObjectPoolTest, FreeInstancesComeBackOldestGivenBackFirst) {
  pool.Init(prefab, 0, container);
  auto taken = Take(3);
  // Returned in the order 2, 0, 1 and expected back in that order: the parked list is a queue. A
  // stack would give 1, 0, 2.
  for (int i : {2, 0, 1}) pool.PoolObject(taken[static_cast<std::size_t>(i)]);
  EXPECT_EQ(Take(3), (std::vector<PopItem*>{taken[2], taken[0], taken[1]}));
}

TEST_F(qvObjectPoolTest, AParkedInstanceDestroyedElsewhereIsSkippedAndReplaced) {
  pool.Init(prefab, 2, container);
  auto parked = *pool.CopyInstanceArray();
  // The object dies at once while the pool still lists it, which leaves a dead entry at the front
  // of the queue.
  scene().DestroyImmediate(parked[0]->gameObject());

  // Skips the dead entry with one warning and returns the second clone. The queue is then empty,
  // so the next request clones.
  PopItem* first = pool.GetInstance();
  EXPECT_EQ(first, parked[1].Get());
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "Pool instance is null!"), 1u);
  PopItem* cloned = pool.GetInstance();
  ASSERT_NE(cloned, nullptr) << "the pool clones rather than hand out nothing";
  EXPECT_NE(cloned, first);
  EXPECT_EQ(pool.GetUsedInstanceCount(), 2);
}

TEST_F(qvObjectPoolTest, AnInstanceGivenBackTwiceIsParkedOnce) {
  pool.Init(prefab, 0, container);
  PopItem* item = pool.GetInstance();
  pool.PoolObject(item);
  pool.PoolObject(item);
  EXPECT_EQ(pool.GetPooledInstanceCount(), 1);
  // One instance is parked, so the second request must clone. Had the double return queued the
  // item twice, both requests would get the same pointer.
  auto taken = Take(2);
  EXPECT_NE(taken[0], taken[1]) << "never handed out to two users at once";
}

TEST_F(qvObjectPoolTest, UninitialisedPoolHandsOutNothingAndLogsNothing) {
  // The history length is taken before the calls and compared afterwards, so a message logged by
  // an uninitialised pool would show.
  const auto logged = device().log().history().size();
  EXPECT_EQ(pool.GetInstance(), nullptr);
  pool.PoolObject(prefab);
  EXPECT_EQ(pool.GetPooledInstanceCount(), -1);
  EXPECT_EQ(pool.GetUsedInstanceCount(), -1);
  EXPECT_FALSE(pool.CopyInstanceArray().has_value());
  EXPECT_FALSE(pool.CopyUsedInstanceArray().has_value());
  EXPECT_TRUE(pool.UsedInstanceArray().empty());
  EXPECT_EQ(device().log().history().size(), logged);

  pool.Init(nullptr, 3, container);
  EXPECT_EQ(pool.GetPooledInstanceCount(), -1) << "a missing template leaves the pool uninitialised";
}

TEST_F(qvObjectPoolTest, SecondInitIsIgnored) {
  pool.Init(prefab, 2, container);
  pool.Init(prefab, 5, container);
  // The second call neither replaces nor adds: the count is 2, not 5 or 7.
  EXPECT_EQ(pool.GetPooledInstanceCount(), 2);
}

TEST_F(qvObjectPoolTest, DestroyRemovesEveryInstanceAndAllowsANewInit) {
  pool.Init(prefab, 2, container);
  // Leaves one instance in use and one parked, so Destroy has to deal with both lists.
  PopItem* used = pool.GetInstance();
  // Raw pointers could not be tested after the objects are gone; these references turn false
  // instead.
  engine::Ref<PopItem> usedRef(used);
  engine::Ref<PopItem> parkedRef((*pool.CopyInstanceArray())[0]);

  pool.Destroy();
  EXPECT_EQ(pool.GetPooledInstanceCount(), -1);
  EXPECT_EQ(pool.GetUsedInstanceCount(), -1);
  EXPECT_FALSE(pool.CopyInstanceArray().has_value());
  EXPECT_EQ(pool.GetPrefab(), nullptr);
  // The references are checked after a frame step, so the objects need not be gone the moment
  // Destroy returns.
  Step();
  EXPECT_FALSE(usedRef);
  EXPECT_FALSE(parkedRef);

  pool.Init(prefab, 1, container);
  EXPECT_EQ(pool.GetPooledInstanceCount(), 1);
}

}  // namespace
