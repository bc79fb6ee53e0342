/*
 * Builds small trees of rectangles, runs the layout pass and compares places and sizes with
 * numbers worked out by hand. The pass is started through Canvas::ForceUpdateCanvases or directly
 * through LayoutRebuilder, and has to run again after a property changes before the rectangles are
 * read. OffsetInParent counts down from the parent's top left corner, while the positions given to
 * Rect count upwards from the centre.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::ui::Canvas;
using engine::ui::ContentSizeFitter;
using engine::ui::GridLayoutGroup;
using engine::ui::RectOffset;
using engine::ui::TextAnchor;
using engine::ui::VerticalLayoutGroup;

class LayoutTest : public ui_test::UiTest {
 protected:
  // Top left corner of a child, relative to the top left corner of its parent's rectangle.
  static Vector2 OffsetInParent(GameObject& child) {
    const auto corners = R(child).GetWorldCorners();
    const auto parent = R(child.transform().parent()->gameObject()).GetWorldCorners();
    // World y grows upwards, so the child's is taken from the parent's: a child 20 below the top
    // edge gives 20, not -20.
    return {corners[1].x - parent[1].x, parent[1].y - corners[1].y};
  }
};

TEST_F(LayoutTest, AVerticalListStacksActiveChildrenFromTheTop) {
  auto& list = Rect("List", {0, 0}, {400, 1000});
  auto& group = list.AddComponent<VerticalLayoutGroup>();
  group.SetPadding(RectOffset{10, 10, 20, 0});
  group.SetSpacing(5);
  // The padding is 10 on both sides, so rows 200 wide in a list of 400 begin at 100; the 20 is the
  // padding at the top.
  group.SetChildAlignment(TextAnchor::UpperCenter);
  group.SetChildForceExpand(false, false);
  std::vector<GameObject*> rows;
  for (const float height : {100.0f, 50.0f, 70.0f, 30.0f}) rows.push_back(&Rect("Row", {0, 0}, {200, height}, &list));
  // Neither the inactive row nor the ignored one takes space or spacing, so the preferred height
  // stops at 175 after the second row.
  rows[2]->SetActive(false);
  rows[3]->AddComponent<engine::ui::LayoutElement>().SetIgnoreLayout(true);

  Canvas::ForceUpdateCanvases();

  EXPECT_EQ(OffsetInParent(*rows[0]), (Vector2{100, 20}));
  EXPECT_EQ(OffsetInParent(*rows[1]), (Vector2{100, 20 + 100 + 5}));
  EXPECT_NEAR(group.preferredSize(engine::ui::Axis::Vertical), 20 + 100 + 5 + 50, 1e-4);
  rows[2]->SetActive(true);
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(OffsetInParent(*rows[2]), (Vector2{100, 20 + 100 + 5 + 50 + 5}));
}

TEST_F(LayoutTest, ControlledSizesFillTheGroupOrFollowTheContent) {
  auto& row = Rect("Row", {0, 0}, {600, 100});
  auto& group = row.AddComponent<engine::ui::HorizontalLayoutGroup>();
  group.SetChildControlSize(true, true);
  group.SetChildForceExpand(true, true);
  group.SetSpacing(0);
  auto& a = Rect("A", {0, 0}, {1, 1}, &row);
  auto& b = Rect("B", {0, 0}, {1, 1}, &row);
  a.AddComponent<engine::ui::LayoutElement>().SetPreferredWidth(100);
  b.AddComponent<engine::ui::LayoutElement>().SetPreferredWidth(300);
  Canvas::ForceUpdateCanvases();
  // 200 left over, shared: 200 and 400 wide, both as high as the row.
  EXPECT_FLOAT_EQ(R(a).size().x, 200);
  EXPECT_FLOAT_EQ(R(b).size().x, 400);
  EXPECT_FLOAT_EQ(R(b).size().y, 100);
  EXPECT_FLOAT_EQ(OffsetInParent(b).x, 200);
  // Without expansion the 200 left over stay empty: each child keeps its preferred width, so B
  // starts where A's 100 end.
  group.SetChildForceExpand(false, false);
  Canvas::ForceUpdateCanvases();
  EXPECT_FLOAT_EQ(R(a).size().x, 100);
  EXPECT_FLOAT_EQ(OffsetInParent(b).x, 100);
}

TEST_F(LayoutTest, AGridFillsRowsOfItsWidthAndAFitterGrowsItsContent) {
  auto& content = Rect("Leaderboard", {0, 0}, {340, 10});
  auto& grid = content.AddComponent<GridLayoutGroup>();
  // Three columns need 3 * 100 + 2 * 20 = 340, exactly the width; a fourth would need 460. The
  // grid also replaces the cells' own size of 1 by 1.
  grid.SetCellSize({100, 40});
  grid.SetSpacing({20, 10});
  content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  std::vector<GameObject*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(&Rect("Cell", {0, 0}, {1, 1}, &content));
  Canvas::ForceUpdateCanvases();
  // Three columns fit in 340; seven cells make three rows.
  EXPECT_EQ(OffsetInParent(*cells[2]), (Vector2{240, 0}));
  EXPECT_EQ(OffsetInParent(*cells[3]), (Vector2{0, 50}));
  EXPECT_EQ(OffsetInParent(*cells[6]), (Vector2{0, 100}));
  EXPECT_EQ(R(*cells[6]).size(), (Vector2{100, 40}));
  EXPECT_FLOAT_EQ(R(content).size().y, 3 * 40 + 2 * 10);
  grid.SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 2);
  // Two columns take 220, and filling from the right puts the first cell at 120, in the second
  // column. Seven cells now need four rows, 190 high.
  grid.SetStartCorner(GridLayoutGroup::Corner::UpperRight);
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(OffsetInParent(*cells[0]), (Vector2{120, 0}));
  EXPECT_FLOAT_EQ(R(content).size().y, 4 * 40 + 3 * 10);
}

TEST_F(LayoutTest, WrappedTextGetsItsHeightFromTheWidthTheGroupGaveIt) {
  auto& panel = Rect("Pack", {0, 0}, {300, 10});
  auto& group = panel.AddComponent<VerticalLayoutGroup>();
  // Width has to be settled before height: wrapped at the label's first width of 10 instead of
  // 300, the text would need far more than two lines.
  group.SetChildControlSize(true, true);
  group.SetChildForceExpand(true, false);
  panel.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  auto& label = Rect("Lines", {0, 0}, {10, 10}, &panel).AddComponent<engine::ui::RichTextLabel>();
  label.SetFontSize(20);
  label.SetText(std::string(45, 'x'));  // 450 units of text in 300: two lines of 24
  Canvas::ForceUpdateCanvases();
  EXPECT_FLOAT_EQ(R(label.gameObject()).size().x, 300);
  EXPECT_FLOAT_EQ(R(panel).size().y, 48);
}

TEST_F(LayoutTest, TheLayoutPassIsDeterministicAndIdempotent) {
  auto& list = Rect("List", {0, 0}, {400, 400});
  // 3.3 and 10.7 have no exact binary form, so a pass that built on the results of the one before
  // could drift, and the exact comparison below would show it.
  list.AddComponent<VerticalLayoutGroup>().SetSpacing(3.3f);
  list.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  for (int i = 0; i < 5; ++i) Rect("Row", {0, 0}, {100, 10.7f}, &list);
  engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(R(list));
  std::vector<engine::Vector3> first;
  for (auto* child : list.transform().children()) first.push_back(child->position());
  // The version is there to catch a row being written again with the value it already has, which
  // comparing positions cannot show.
  const unsigned version = list.transform().children().back()->version();
  for (int pass = 0; pass < 3; ++pass) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(R(list));
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(list.transform().children()[i]->position(), first[i]);
  EXPECT_EQ(list.transform().children().back()->version(), version) << "a pass with nothing to change writes nothing";
}

}  // namespace
