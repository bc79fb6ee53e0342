/*
 * Checks how a RectTransform derives its size and world place from anchors, pivot, size delta and
 * anchored position, and how it follows later changes. The tests build small hierarchies through
 * the shared UI fixture, change one thing (parent size, parent, Transform, rotation, sibling
 * index) and read the outcome back in world units. Several of them share one parent rectangle with
 * round edges, so the expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

// The pivot sits on the bottom left corner, so a resize grows the parent only to the right and up,
// and that corner stays at (100, 50).
class RectTransformTest : public ui_test::UiTest {
 protected:
  // A 400x200 parent centred at (100, 50) with its pivot at the bottom left.
  RectTransform& Parent() {
    auto& rect = R(Rect("parent", {0, 0}, {400, 200}));
    rect.SetPivot({0, 0});
    rect.SetAnchoredPosition({100, 50});
    return rect;
  }
};

// Compares per axis with a tolerance of 0.001, because the results pass through float transforms.
// The label names the failing case in tests that loop.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
  // The size column is the resolved size: the parent's span between the anchors plus sizeDelta.
  // For the horizontal stretch that is 400 - 20 = 380 wide, while the height, with both anchors at
  // 0.5, is just the delta of 30.
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Vector2 size;
    Vector3 worldCenter;
  };
  // Parent spans x 100..500, y 50..250 in world units.
  const std::vector<Case> cases = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 20}, {0, 0}, {40, 20}, {300, 150, 0}},
      {"top left corner, pivot top left", {0, 1}, {0, 1}, {0, 1}, {40, 20}, {10, -5}, {40, 20}, {130, 235, 0}},
      {"stretched horizontally with a margin",
       {0, 0.5f},
       {1, 0.5f},
       {0.5f, 0.5f},
       {-20, 30},
       {0, 0},
       {380, 30},
       {300, 150, 0}},
      {"stretched both ways", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {400, 200}, {300, 150, 0}},
      {"pivot right, anchored at right edge",
       {1, 0.5f},
       {1, 0.5f},
       {1, 0.5f},
       {50, 50},
       {0, 0},
       {50, 50},
       {475, 150, 0}},
  };
  RectTransform& parent = Parent();
  // Each child starts from throwaway values that the four setters then replace. Worked through for
  // the top left case: the anchor point is (100, 250), the offset (10, -5) puts the pivot at (110,
  // 245), and the centre lies half the size right and down, at (130, 235).
  for (const Case& c : cases) {
    auto& child = R(Rect(c.name, {0, 0}, {1, 1}, &parent.gameObject()));
    child.SetAnchors(c.anchorMin, c.anchorMax);
    child.SetPivot(c.pivot);
    child.SetSizeDelta(c.sizeDelta);
    child.SetAnchoredPosition(c.anchored);
    EXPECT_NEAR(child.size().x, c.size.x, 1e-3) << c.name;
    EXPECT_NEAR(child.size().y, c.size.y, 1e-3) << c.name;
    ExpectNear(child.worldCenter(), c.worldCenter, c.name);
  }
}

TEST_F(RectTransformTest, ResizingTheParentMovesAnchoredChildrenAndKeepsTheirAnchoredPosition) {
  RectTransform& parent = Parent();
  auto& corner = R(Rect("corner", {0, 0}, {10, 10}, &parent.gameObject()));
  corner.SetAnchors({1, 1}, {1, 1});
  corner.SetAnchoredPosition({-5, -5});
  auto& fill = R(Rect("fill", {0, 0}, {0, 0}, &parent.gameObject()));
  fill.SetAnchors({0, 0}, {1, 1});
  fill.SetSizeDelta({0, 0});
  auto& grandChild = R(Rect("grandChild", {0, 0}, {4, 4}, &fill.gameObject()));
  grandChild.SetAnchors({1, 0}, {1, 0});

  // The parent now spans x 100..700 and y 50..350. Nothing touches the children after this call,
  // so what is read below comes from the parent's resize alone.
  parent.SetSize({600, 300});

  // The anchored position is an offset from the anchors, so it must stay as set while the world
  // position moves.
  EXPECT_EQ(corner.anchoredPosition(), (Vector2{-5, -5}));
  ExpectNear(corner.worldCenter(), {100 + 600 - 5, 50 + 300 - 5, 0}, "corner follows the top right");
  EXPECT_NEAR(fill.size().x, 600, 1e-3);
  // The resize reaches through the stretched child to its own anchored children.
  ExpectNear(grandChild.worldCenter(), {700, 50, 0}, "grandchild follows the bottom right");
}

TEST_F(RectTransformTest, AChildNeverReadFollowsItsParentAsAPlacedOneWould) {
  RectTransform& parent = Parent();
  // At the parent's pivot (its bottom left), 200 left of and 100 below its centred anchors.
  auto& child = scene().CreateObject("child", &parent.transform());
  // Nothing reads the child's layout between this line and the resize. A read added here would
  // remove the case that the test is for.
  child.AddComponent<RectTransform>();
  parent.SetSize({600, 300});
  // The centred anchors move from (300, 150) to (400, 200), and the child keeps its offset of
  // (-200, -100) from them.
  ExpectNear(child.transform().position(), {200, 100, 0}, "kept its offset from the anchors");
  EXPECT_EQ(RectTransform::Of(child)->anchoredPosition(), (Vector2{-200, -100}));
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPositionAndReadsItBackAsAnchoredPosition) {
  // A badge placed under one root, then moved under a building that is scaled and elsewhere.
  auto& root = Rect("root", {-300, 400}, {200, 200});
  auto& building = Rect("building", {250, -100}, {300, 300});
  building.transform().SetLocalScale({2, 2, 1});
  auto& badge = Rect("badge", {30, 40}, {20, 20}, &root);
  // Taken before the reparenting, as the world position to be kept: (-300 + 30, 400 + 40) = (-270,
  // 440).
  const Vector3 before = badge.transform().position();

  badge.transform().SetParent(&building.transform(), true);

  ExpectNear(badge.transform().position(), before, "world position kept");
  const RectTransform& rect = *RectTransform::Of(badge);
  // (-270, 440) seen from a building at (250, -100) scaled by 2.
  EXPECT_NEAR(rect.anchoredPosition().x, (-270 - 250) / 2.0f, 1e-3);
  // Both differences are halved by the building's scale, which gives an anchored position of
  // (-260, 270).
  EXPECT_NEAR(rect.anchoredPosition().y, (440 + 100) / 2.0f, 1e-3);
  // Moving the Transform directly is read back too.
  badge.transform().SetPosition({250, -100, 0});
  // The building's centre is the badge's anchor point, so standing on it reads back as zero.
  EXPECT_NEAR(rect.anchoredPosition().x, 0, 1e-3);
  EXPECT_NEAR(rect.anchoredPosition().y, 0, 1e-3);
}

// Turned by 90 degrees about z, the 100x20 card covers x -10..10 and y -50..50. Both probe points
// are 45 from the centre, so only the rotation tells them apart.
TEST_F(RectTransformTest, HitTestFollowsRotationAndScale) {
  auto& card = Rect("card", {0, 0}, {100, 20});
  card.transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
  const RectTransform& rect = *RectTransform::Of(card);
  EXPECT_TRUE(rect.ContainsWorldPoint({0, 45, 0}));   // along the rotated long side
  EXPECT_FALSE(rect.ContainsWorldPoint({45, 0, 0}));  // where it was before turning
  // A zero scale on x leaves no width and cannot be inverted to map a point back into the card, so
  // even the centre must miss.
  card.transform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(rect.ContainsWorldPoint({0, 0, 0})) << "a flattened rectangle covers nothing";
}

TEST_F(RectTransformTest, SiblingIndexRestoreIsClampedToTheChildCount) {
  auto& parent = Rect("parent", {0, 0}, {10, 10});
  auto& a = Rect("a", {0, 0}, {1, 1}, &parent);
  Rect("b", {0, 0}, {1, 1}, &parent);
  // The index is remembered before the lift, because coming back does not restore the order: "b"
  // has become the first child by then.
  const int index = a.transform().GetSiblingIndex();
  a.transform().SetParent(&canvas->transform(), true);  // lifted above a tutorial background
  a.transform().SetParent(&parent.transform(), true);
  // Index 10 is past the end of two children and is clamped to the last place, 1. The remembered
  // index 0 then puts the child back in front.
  a.transform().SetSiblingIndex(index + 10);
  EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
  a.transform().SetSiblingIndex(index);
  EXPECT_EQ(a.transform().GetSiblingIndex(), 0);
}

}  // namespace
