/*
 * Drives the scene helpers of qvTools against a live test scene and checks the hierarchy,
 * placement, layers and components they leave behind. A typical test builds a small tree through
 * the fixture's Create, calls one helper and reads the objects back directly. Where a helper
 * removes something, Step ends the frame first, because removal is deferred until then.
 * DestroyRecorder writes into a list owned by the fixture, which makes the order of destruction
 * comparable. Several tests also pass null to pin that a missing object is simply ignored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/testing/Testing.h"
#include "toolkit/qvTools.h"

namespace {

// Leaves its owner's name behind on destruction. The list belongs to someone else and is held by
// reference, so the entries stay readable after the component and its object are gone.
class DestroyRecorder : public engine::Component {
 public:
  explicit DestroyRecorder(std::vector<std::string>& log) : m_log(log) {}

 protected:
  void OnDestroy() override { m_log.push_back(name()); }

 private:
  std::vector<std::string>& m_log;
};

// Has no behaviour and is added nowhere else, so an instance found on an object can only come from
// GetComponentSafe.
class Marker : public engine::Component {};

class qvToolsSceneTest : public testing_support::DeviceTest {
 protected:
  // Without a parent the object becomes a root of the scene. The null check is needed because the
  // scene takes the parent's transform, which cannot be reached through a null object.
  engine::GameObject& Create(const std::string& name, engine::GameObject* parent = nullptr) {
    return scene().CreateObject(name, parent ? &parent->transform() : nullptr);
  }
  // Names in the order of destruction, shared by all recorders of one test.
  std::vector<std::string> m_vDestroyed;
};

TEST_F(qvToolsSceneTest, DestroyAllChildrenFromTheLastAtTheEndOfTheFrame) {
  engine::GameObject& parent = Create("parent");
  // Only the children carry a recorder, so the parent would not show up in the list; its survival
  // is checked separately through IsDestroyed.
  for (const char* name : {"a", "b", "c"}) Create(name, &parent).AddComponent<DestroyRecorder>(m_vDestroyed);
  engine::GameObject& lonely = Create("lonely");

  qvTools::DestroyAllChildren(&parent);
  // An object without children and a missing object must both pass without effect.
  qvTools::DestroyAllChildren(&lonely);
  qvTools::DestroyAllChildren(nullptr);
  EXPECT_EQ(parent.transform().childCount(), 3) << "the engine removes them at the end of the frame";
  Step();
  // The children sit at indexes 0, 1 and 2 in the order a, b, c, so a walk from the last index
  // down yields c, b, a.
  EXPECT_EQ(m_vDestroyed, std::vector<std::string>({"c", "b", "a"}));
  EXPECT_EQ(parent.transform().childCount(), 0);
  EXPECT_FALSE(parent.IsDestroyed());
}

TEST_F(qvToolsSceneTest, LayerGoesDownTheWholeTree) {
  engine::GameObject& root = Create("root");
  engine::GameObject& child = Create("child", &root);
  engine::GameObject& grandChild = Create("grandChild", &child);
  // A walk that visited only active objects would stop here and leave child and grandChild on
  // their old layer.
  child.SetActive(false);
  qvTools::SetLayerRecursively(&root, 5);
  EXPECT_EQ(std::vector<int>({root.layer(), child.layer(), grandChild.layer()}), std::vector<int>({5, 5, 5}));
}

TEST_F(qvToolsSceneTest, RenderersOfAWholeBranchSwitchTogetherAndEmissionFollowsItsFlag) {
  engine::GameObject& root = Create("root");
  // Carries no renderer on purpose: the walk has to continue through an object that has nothing to
  // switch.
  engine::GameObject& bare = Create("bare", &root);
  engine::GameObject& leaf = Create("leaf", &bare);
  engine::GameObject& sibling = Create("sibling");
  auto& rootRenderer = root.AddComponent<engine::SpriteRenderer>();
  auto& leafRenderer = leaf.AddComponent<engine::MeshRenderer>();
  // Lies outside the branch, so it shows that the switch stays below the given root.
  auto& siblingRenderer = sibling.AddComponent<engine::SpriteRenderer>();
  bare.SetActive(false);

  qvTools::EnableRendererRecursively(&root.transform(), false);
  EXPECT_FALSE(rootRenderer.enabled());
  EXPECT_FALSE(leafRenderer.enabled()) << "an inactive branch in between is walked too";
  EXPECT_TRUE(siblingRenderer.enabled());
  qvTools::EnableRendererRecursively(&root.transform(), true);
  EXPECT_TRUE(leafRenderer.enabled());
  qvTools::EnableRendererRecursively(nullptr, false);

  auto& effect = sibling.AddComponent<engine::ParticleSystem>();
  // Emission starts enabled, so the false read after the call is the helper's doing.
  EXPECT_TRUE(effect.emissionEnabled());
  qvTools::EnableParticleSystemEmission(&effect, false);
  EXPECT_FALSE(effect.emissionEnabled());
  EXPECT_TRUE(effect.isPlaying()) << "the effect plays on, it only stops emitting";
  qvTools::EnableParticleSystemEmission(nullptr, true);
}

TEST_F(qvToolsSceneTest, SetParentKeepsWorldPlacementOrDoesNothingWhenMissing) {
  engine::GameObject& parent = Create("parent");
  parent.transform().SetLocalPosition({10, 0, 0});
  engine::GameObject& child = Create("child");
  child.transform().SetLocalPosition({1, 2, 3});

  // The child is already a root, so a null parent must leave it one.
  qvTools::SetParent(&child.transform(), nullptr);
  EXPECT_EQ(child.transform().parent(), nullptr);
  qvTools::SetParent(&child.transform(), &parent.transform());
  EXPECT_EQ(child.transform().parent(), &parent.transform());
  // The parent stands at x = 10 and the world position has to stay (1, 2, 3), which means the
  // child's local x must have become 1 - 10 = -9.
  EXPECT_EQ(child.transform().position(), engine::Vector3(1, 2, 3));

  engine::GameObject& other = Create("other");
  // This overload does not preserve the world placement: position and scale are written as local
  // values, which puts the object at world x = 10 + 4 = 14.
  qvTools::SetParent(&other.transform(), &parent.transform(), {4, 5, 6}, {2, 2, 2});
  EXPECT_EQ(other.transform().localPosition(), engine::Vector3(4, 5, 6));
  EXPECT_EQ(other.transform().localScale(), engine::Vector3(2, 2, 2));
}

TEST_F(qvToolsSceneTest, ReplaceSceneObjectTakesThePlaceOfTheDestination) {
  engine::GameObject& parent = Create("parent");
  // The neighbours on both sides put the destination at index 1. An instance merely appended to
  // the parent would end up behind "last" and fail the index check.
  Create("first", &parent);
  engine::GameObject& destination = Create("destination", &parent);
  Create("last", &parent);
  destination.transform().SetLocalPosition({1, 2, 3});
  destination.transform().SetLocalScale({2, 3, 4});
  destination.transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));
  destination.SetActive(false);
  // Starts as an active root with its own placement, so the parent, index, active flag, position,
  // scale and rotation checked below must all have been taken from the destination.
  engine::GameObject& instance = Create("instance");

  qvTools::ReplaceSceneObject(&instance.transform(), &destination.transform());
  // Ends the frame so that the replaced object is really gone; the count of three and the failed
  // Find below depend on it.
  Step();
  EXPECT_EQ(parent.transform().childCount(), 3);
  EXPECT_EQ(instance.transform().parent(), &parent.transform());
  EXPECT_EQ(instance.transform().GetSiblingIndex(), 1);
  EXPECT_FALSE(instance.activeSelf());
  EXPECT_EQ(instance.transform().localPosition(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(instance.transform().localScale(), engine::Vector3(2, 3, 4));
  EXPECT_EQ(instance.transform().localRotation(), engine::Quaternion::Euler(0, 0, 90));
  EXPECT_EQ(scene().Find("destination"), nullptr);
}

TEST_F(qvToolsSceneTest, LossyScaleDividesByTheWorldScaleOrCollapsesOnZero) {
  engine::GameObject& parent = Create("parent");
  parent.transform().SetLocalScale({2, 4, 1});
  engine::GameObject& child = Create("child", &parent);
  child.transform().SetLocalScale({1, 1, 3});
  // Each axis of the wanted world scale is divided by the parent's: 1/2, 1/4 and 1/1 give (0.5,
  // 0.25, 1). The child's former z of 3 plays no part in the result.
  qvTools::SetLossyScale(&child.transform(), {1, 1, 1});
  EXPECT_EQ(child.transform().localScale(), engine::Vector3(0.5f, 0.25f, 1));
  EXPECT_EQ(child.transform().lossyScale(), engine::Vector3(1, 1, 1));

  // A single zero axis cannot be divided by, and then the whole local scale becomes zero, not just
  // y.
  parent.transform().SetLocalScale({2, 0, 1});
  qvTools::SetLossyScale(&child.transform(), {1, 1, 1});
  EXPECT_EQ(child.transform().localScale(), engine::Vector3(0, 0, 0));
  qvTools::SetLossyScale(nullptr, {1, 1, 1});
}

TEST_F(qvToolsSceneTest, GetComponentSafeAddsOnlyWhenMissing) {
  engine::GameObject& go = Create("go");
  // The first call has to add the component; the second must return the same pointer, and the
  // count of one rules out a duplicate.
  Marker* first = qvTools::GetComponentSafe<Marker>(&go);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(qvTools::GetComponentSafe<Marker>(&go), first);
  EXPECT_EQ(go.GetComponents<Marker>().size(), 1u);
  EXPECT_EQ(qvTools::GetComponentSafe<Marker>(nullptr), nullptr);
  // Taken before the destruction, because the plain reference go must not be used afterwards,
  // while the Ref can still be asked and then reads as null.
  engine::Ref<engine::GameObject> gone(&go);
  scene().DestroyImmediate(go);
  EXPECT_EQ(qvTools::GetComponentSafe<Marker>(gone), nullptr) << "a destroyed object counts as missing";
}

TEST_F(qvToolsSceneTest, RectangleReparentingSetsScaleAndAnchoredPosition) {
  engine::GameObject& canvas = Create("canvas");
  canvas.AddComponent<engine::ui::Canvas>();
  engine::GameObject& panel = Create("panel", &canvas);
  panel.AddComponent<engine::ui::RectTransform>();
  engine::GameObject& item = Create("item");
  auto& rect = item.AddComponent<engine::ui::RectTransform>();

  // The two-dimensional overload places the rectangle by its anchored position, not by its local
  // position, which depends on anchors and pivot.
  qvTools::SetParent(&rect, &panel.transform(), engine::Vector2(30, -40), engine::Vector3(2, 2, 1));
  EXPECT_EQ(item.transform().parent(), &panel.transform());
  EXPECT_EQ(item.transform().localScale(), engine::Vector3(2, 2, 1));
  EXPECT_EQ(rect.anchoredPosition(), engine::Vector2(30, -40));

  // The three-dimensional overload also carries z, so the check reads anchoredPosition3D.
  qvTools::SetParent(&rect, &canvas.transform(), engine::Vector3(1, 2, 3), engine::Vector3(1, 1, 1));
  EXPECT_EQ(rect.anchoredPosition3D(), engine::Vector3(1, 2, 3));
  qvTools::SetParent(&rect, nullptr, engine::Vector3(9, 9, 9), engine::Vector3(1, 1, 1));
  EXPECT_EQ(item.transform().parent(), &canvas.transform()) << "a missing parent leaves the child where it is";
}

TEST_F(qvToolsSceneTest, ReplaceSceneObjectCopiesTheRectangle) {
  engine::GameObject& canvas = Create("canvas");
  canvas.AddComponent<engine::ui::Canvas>();
  engine::GameObject& destination = Create("destination", &canvas);
  auto& from = destination.AddComponent<engine::ui::RectTransform>();
  // Both anchors on one point keep the rectangle from stretching with the canvas, so sizeDelta is
  // its actual size of 200 by 80.
  from.SetAnchors({0, 1}, {0, 1});
  from.SetPivot({0, 1});
  from.SetSizeDelta({200, 80});
  from.SetAnchoredPosition({15, -25});
  engine::GameObject& instance = Create("instance");
  auto& to = instance.AddComponent<engine::ui::RectTransform>();

  qvTools::ReplaceSceneObject(&instance.transform(), &destination.transform());
  EXPECT_EQ(to.anchorMin(), engine::Vector2(0, 1));
  EXPECT_EQ(to.anchorMax(), engine::Vector2(0, 1));
  EXPECT_EQ(to.pivot(), engine::Vector2(0, 1));
  EXPECT_EQ(to.sizeDelta(), engine::Vector2(200, 80));
  EXPECT_EQ(to.anchoredPosition(), engine::Vector2(15, -25));
  // No Step has run since the replacement, so the old rectangle can still be read. Equal corners
  // show that the copied values also add up to the same place under the same parent.
  EXPECT_EQ(to.GetWorldCorners(), from.GetWorldCorners());
}

TEST_F(qvToolsSceneTest, RemoveNoGraphicComponentsKeepsWhatTheUIDraws) {
  engine::GameObject& root = Create("root");
  root.AddComponent<engine::ui::Canvas>();
  // The recorder stands for any component that draws nothing; one on each object shows which
  // objects were stripped.
  root.AddComponent<DestroyRecorder>(m_vDestroyed);
  engine::GameObject& icon = Create("icon", &root);
  icon.AddComponent<engine::ui::Image>();
  icon.AddComponent<DestroyRecorder>(m_vDestroyed);
  engine::GameObject& hidden = Create("hidden", &root);
  hidden.AddComponent<DestroyRecorder>(m_vDestroyed);
  hidden.SetActive(false);

  qvTools::RemoveNoGraphicComponents(&root);
  Step();
  EXPECT_EQ(m_vDestroyed, std::vector<std::string>({"icon", "root"})) << "last first; inactive objects untouched";
  EXPECT_NE(root.GetComponent<engine::ui::Canvas>(), nullptr);
  EXPECT_NE(icon.GetComponent<engine::ui::Image>(), nullptr);
  // The icon was never given a rectangle explicitly, yet the one it has must survive, since the
  // image is laid out by it.
  EXPECT_NE(engine::ui::RectTransform::Of(icon), nullptr);
  EXPECT_NE(hidden.GetComponent<DestroyRecorder>(), nullptr);
}

}  // namespace
