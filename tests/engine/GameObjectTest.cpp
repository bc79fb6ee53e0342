// Finding components on an object: by their class, a base class or an interface, whatever else
// the object holds and however often it is asked.
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "tests/testing/Testing.h"

namespace {

// The interfaces do not derive from Component, so a lookup by one of them has to cross from the
// component to another base of the same object.
struct IFirst {
  virtual ~IFirst() = default;
  virtual int First() const = 0;
};
struct ISecond {
  virtual ~ISecond() = default;
  virtual int Second() const = 0;
};

class Plain : public engine::Component {};
// Interfaces at other places in the object than its Component part.
class Both : public engine::Component, public IFirst, public ISecond {
 public:
  int First() const override { return 1; }
  int Second() const override { return 2; }
};
// The bases stand in the other order than in Both, so the distance from the Component part to
// ISecond differs between the two classes. An offset remembered from one class would give a wrong
// pointer for the other.
class SecondOnly : public ISecond, public engine::Component {
 public:
  int Second() const override { return 20; }
};
class DerivedPlain : public Plain {};

class GameObjectTest : public testing_support::DeviceTest {};

TEST_F(GameObjectTest, ComponentsAreFoundByClassBaseOrInterfaceAtTheirOwnAddress) {
  auto& a = scene().CreateObject("A");
  auto& b = scene().CreateObject("B");
  Plain& plain = a.AddComponent<Plain>();
  Both& both = a.AddComponent<Both>();
  SecondOnly& second = b.AddComponent<SecondOnly>();
  DerivedPlain& derived = b.AddComponent<DerivedPlain>();
  // Asked again and again, on both objects, the answers stay the same.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(a.GetComponent<Plain>(), &plain);
    // The cast gives the address of the interface part inside the object, which is what the lookup
    // has to return, not the address of its Component part.
    EXPECT_EQ(a.GetComponent<IFirst>(), static_cast<IFirst*>(&both));
    EXPECT_EQ(a.GetComponent<ISecond>(), static_cast<ISecond*>(&both));
    EXPECT_EQ(a.GetComponent<ISecond>()->Second(), 2);
    EXPECT_EQ(b.GetComponent<ISecond>(), static_cast<ISecond*>(&second));
    EXPECT_EQ(b.GetComponent<ISecond>()->Second(), 20);
    EXPECT_EQ(b.GetComponent<IFirst>(), nullptr);
    EXPECT_EQ(b.GetComponent<Plain>(), &derived) << "a derived class is found as its base";
    // Lookup goes from a class to its bases and not the other way: a Plain is no DerivedPlain.
    EXPECT_EQ(a.GetComponent<DerivedPlain>(), nullptr);
    EXPECT_EQ(b.GetComponent<Both>(), nullptr);
    EXPECT_EQ(a.GetComponents<engine::Component>().size(), 2u);
  }
  auto& c = scene().CreateObject("C");
  SecondOnly& third = c.AddComponent<SecondOnly>();
  Both& fourth = c.AddComponent<Both>();
  // The results come in the order the components were added.
  EXPECT_EQ(c.GetComponents<ISecond>(), (std::vector<ISecond*>{&third, static_cast<ISecond*>(&fourth)}));
  // Destroy is deferred, so the component still exists during the next lookup, which has to skip
  // it.
  scene().Destroy(third);
  EXPECT_EQ(c.GetComponent<ISecond>(), static_cast<ISecond*>(&fourth)) << "one to be destroyed is passed over";
}

TEST_F(GameObjectTest, TheRectangleOfAnObjectFollowsItsRemovalAndReplacement) {
  auto& go = scene().CreateObject("Panel");
  EXPECT_EQ(engine::ui::RectTransform::Of(go), nullptr);
  auto& first = go.AddComponent<engine::ui::RectTransform>();
  EXPECT_EQ(engine::ui::RectTransform::Of(go), &first);
  scene().Destroy(first);
  EXPECT_EQ(engine::ui::RectTransform::Of(go), nullptr) << "one to be destroyed is gone already";
  // Added while the first rectangle is marked but not yet removed, so for a moment the object
  // holds both.
  auto& second = go.AddComponent<engine::ui::RectTransform>();
  EXPECT_EQ(engine::ui::RectTransform::Of(go), &second);
  // Now the first one is really removed, and that must not make the object forget the second.
  scene().FlushDestroyed();
  EXPECT_EQ(engine::ui::RectTransform::Of(go), &second);
  // Immediate removal needs no flush before the lookup gives null, and a rectangle added after it
  // is found again.
  scene().DestroyImmediate(second);
  EXPECT_EQ(engine::ui::RectTransform::Of(go), nullptr);
  auto& third = go.AddComponent<engine::ui::RectTransform>();
  EXPECT_EQ(engine::ui::RectTransform::Of(go), &third);
}

}  // namespace
