/*
 * Checks a component singleton through a small probe type: the first read finds an active instance
 * in the scene or creates one, later reads return the registered one, and the registration can be
 * set, forgotten or destroyed. Object counts show whether a read created something, and
 * engine::Ref shows whether an object still lives. The static calls act on the device whose
 * ContextScope is open, so the last test builds two devices and switches between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "tests/testing/Testing.h"
#include "toolkit/qvSingletonComponent.h"

// Outside any namespace, so that its type name is the bare class name, as the game's are.
class SingletonProbe : public qvSingletonComponent<SingletonProbe> {
 public:
  int m_nValue = 0;
};

namespace {

class qvSingletonComponentTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    device().catalogue().RegisterScene("Next", [](engine::Scene&) {});
  }

  SingletonProbe& PlaceInScene(const std::string& name = "placed") {
    return scene().CreateObject(name).AddComponent<SingletonProbe>();
  }
};

TEST_F(qvSingletonComponentTest, FindsThePlacedInstanceAndKeepsItAcrossSceneLoads) {
  SingletonProbe& placed = PlaceInScene();
  EXPECT_FALSE(SingletonProbe::IsInstanceValid()) << "a placed instance is registered only by the first read";
  EXPECT_FALSE(placed.gameObject().survivesSceneLoad());
  // Counted after the probe is placed, so an unchanged count shows that the read adopted it.
  const auto objects = scene().objectCount();

  EXPECT_EQ(SingletonProbe::instance(), &placed);
  EXPECT_EQ(scene().objectCount(), objects) << "nothing created";
  // Before the first read the object would not have survived this load; outliving it shows that
  // the read also marked it to persist.
  ASSERT_TRUE(scene().LoadScene("Next"));
  ASSERT_TRUE(SingletonProbe::IsInstanceValid());
  EXPECT_EQ(SingletonProbe::instance(), &placed);
}

TEST_F(qvSingletonComponentTest, CreatesOneObjectNamedAfterTheTypeWhenNoneIsActive) {
  // The only candidate is switched off before the first read, so the search must pass over it. The
  // count taken next already includes it: 1 object becomes 2.
  PlaceInScene("inactive").gameObject().SetActive(false);
  const auto objects = scene().objectCount();

  SingletonProbe* created = SingletonProbe::instance();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->gameObject().name(), "SingletonProbe");
  EXPECT_EQ(created->gameObject().GetComponents<SingletonProbe>().size(), 1u);
  EXPECT_TRUE(created->gameObject().survivesSceneLoad());
  EXPECT_EQ(SingletonProbe::instance(), created);
  EXPECT_EQ(scene().objectCount(), objects + 1) << "a second read creates nothing more";
}

TEST_F(qvSingletonComponentTest, DestroyedObjectReadsAbsentAndTheNextReadMakesAFreshOne) {
  SingletonProbe* first = SingletonProbe::instance();
  // The 5 marks the first object. A pointer comparison would prove little, since a new object may
  // reuse a freed address.
  first->m_nValue = 5;
  scene().DestroyImmediate(first->gameObject());
  EXPECT_FALSE(SingletonProbe::IsInstanceValid()) << "nobody cleared the registration";
  EXPECT_TRUE(SingletonProbe::IsInstanceEqualTo(nullptr));

  SingletonProbe* second = SingletonProbe::instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_nValue, 0);
}

TEST_F(qvSingletonComponentTest, SetInstanceIgnoresAnAbsentArgument) {
  SingletonProbe& registered = PlaceInScene();
  SingletonProbe::SetInstance(&registered);
  SingletonProbe::SetInstance(nullptr);
  SingletonProbe& doomed = PlaceInScene("doomed");
  // Taken while the object lives, so that after the destruction it is a dead reference, a
  // different case from a plain nullptr.
  engine::Ref<SingletonProbe> dead(doomed);
  scene().DestroyImmediate(doomed.gameObject());
  SingletonProbe::SetInstance(dead);
  EXPECT_TRUE(SingletonProbe::IsInstanceEqualTo(&registered));
}

TEST_F(qvSingletonComponentTest, DestroyInstanceDestroysTheObjectFreeInstanceOnlyForgetsIt) {
  SingletonProbe::DestroyInstance();  // nothing registered: nothing happens
  EXPECT_EQ(scene().objectCount(), 0u);

  SingletonProbe* kept = SingletonProbe::instance();
  engine::Ref<SingletonProbe> keptRef(kept);
  SingletonProbe::FreeInstance();
  EXPECT_FALSE(SingletonProbe::IsInstanceValid());
  // DestroyInstance takes effect at the end of a frame, so a frame must pass before survival means
  // anything.
  Step();
  EXPECT_TRUE(keptRef) << "FreeInstance destroys nothing";

  // Registered again because DestroyInstance acts only on a registered instance, as the start of
  // this test shows.
  SingletonProbe::SetInstance(kept);
  SingletonProbe::DestroyInstance();
  EXPECT_FALSE(SingletonProbe::IsInstanceValid());
  Step();
  EXPECT_FALSE(keptRef) << "the object is gone at the end of the frame";
}

TEST_F(qvSingletonComponentTest, IsInstanceEqualToAbsentExactlyWhenNothingIsRegistered) {
  // A probe in the scene is not yet a registered one: comparing does not search, so nullptr still
  // matches here.
  SingletonProbe& other = PlaceInScene("other");
  EXPECT_TRUE(SingletonProbe::IsInstanceEqualTo(nullptr));
  EXPECT_FALSE(SingletonProbe::IsInstanceEqualTo(&other));
  SingletonProbe* registered = SingletonProbe::instance();
  EXPECT_FALSE(SingletonProbe::IsInstanceEqualTo(nullptr));
  EXPECT_TRUE(SingletonProbe::IsInstanceEqualTo(registered));
}

TEST_F(qvSingletonComponentTest, LaterInstancesInTheSceneAreNeitherRegisteredNorDestroyed) {
  // Read before the extra probe exists; otherwise the search could register that one instead.
  SingletonProbe* registered = SingletonProbe::instance();
  SingletonProbe& extra = PlaceInScene("extra");
  engine::Ref<SingletonProbe> extraRef(extra);
  Step();
  EXPECT_EQ(SingletonProbe::instance(), registered);
  EXPECT_TRUE(extraRef);
}

TEST(qvSingletonComponentDevicesTest, EachDeviceRegistersItsOwnInstance) {
  engine::Simulation sim(2);
  SingletonProbe* onFirst = nullptr;
  {
    engine::ContextScope scope(sim.device(0));
    onFirst = SingletonProbe::instance();
    onFirst->m_nValue = 1;
  }
  engine::ContextScope scope(sim.device(1));
  EXPECT_FALSE(SingletonProbe::IsInstanceValid());
  SingletonProbe* onSecond = SingletonProbe::instance();
  EXPECT_NE(onSecond, onFirst);
  EXPECT_EQ(&onSecond->gameObject().scene(), &sim.device(1).scene());
  EXPECT_EQ(onSecond->m_nValue, 0);
}

}  // namespace
