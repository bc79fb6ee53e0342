// The canvases' per-frame work kept from one frame to the next: the layout pass runs again only
// after something it reads changed, and the draw order follows every change of the hierarchy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using engine::ui::Canvas;
using engine::ui::ContentSizeFitter;
using engine::ui::LayoutElement;
using engine::ui::RectOffset;
using engine::ui::VerticalLayoutGroup;

// A vertical list that counts how often the pass asks it for its children's needs.
class CountingList : public VerticalLayoutGroup {
 public:
  void CalculateLayout(engine::ui::Axis axis) override {
    // A pass asks once for each axis, so a single full pass adds two here; the count expected
    // after the unrelated object below rests on that.
    ++nCalculated;
    VerticalLayoutGroup::CalculateLayout(axis);
  }
  int nCalculated = 0;
};

// A list sized to its rows (a label, a sized element, a plain row, an icon), under a panel.
class CanvasLayoutTest : public ui_test::UiTest {
 protected:
  // Builds the list, then updates twice, so that a test starts from settled rectangles and
  // whatever moves or counts afterwards is due to its own change. Without this the first update of
  // a test would lay out the freshly built tree and hide whether the change itself was noticed.
  CanvasLayoutTest() {
    panel = &Rect("Panel", {0, 0}, {500, 900});
    list = &Rect("List", {0, 0}, {400, 10}, panel);
    group = &list->AddComponent<CountingList>();
    group->SetSpacing(4);
    group->SetChildControlSize(true, true);
    group->SetChildForceExpand(true, false);
    fitter = &list->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    label = &Rect("Label", {0, 0}, {10, 10}, list).AddComponent<engine::ui::Text>();
    label->SetFontSize(20);
    // LayoutTest.cpp counts 10 units for a character at size 20; by that measure 30 characters
    // take 300 and fit a line of the 400 wide list, while the 70 of the text case take 700 and
    // wrap.
    label->SetText(std::string(30, 'x'));
    element = &Rect("Element", {0, 0}, {10, 10}, list).AddComponent<LayoutElement>();
    element->SetPreferredHeight(50);
    plain = &Rect("Plain", {0, 0}, {10, 30}, list);
    icon = &Rect("Icon", {0, 0}, {10, 10}, list).AddComponent<engine::ui::Image>();
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
  }

 public:
  // Every rectangle's corners under the canvas, in hierarchy order.
  std::vector<Vector3> Corners() {
    std::vector<Vector3> out;
    canvas->gameObject().VisitDepthFirst(true, [&](GameObject& go) {
      if (auto* rect = engine::ui::RectTransform::Of(go))
        for (const Vector3& v : rect->GetWorldCorners()) out.push_back(v);
      return true;
    });
    return out;
  }
  // Public, like the members below, because the functions in LayoutChange receive the fixture from
  // outside and are not members of it.
  GameObject& AddRow(float fHeight) { return Rect("Added", {0, 0}, {10, fHeight}, list); }
  void DestroyNow(GameObject& go) { scene().DestroyImmediate(go); }
  engine::ui::RectTransform& RectOf(GameObject& go) { return *engine::ui::RectTransform::Of(go); }
  Canvas& Root() { return *canvas; }

  GameObject* panel = nullptr;
  GameObject* list = nullptr;
  CountingList* group = nullptr;
  ContentSizeFitter* fitter = nullptr;
  engine::ui::Text* label = nullptr;
  LayoutElement* element = nullptr;
  GameObject* plain = nullptr;
  engine::ui::Image* icon = nullptr;
};

TEST_F(CanvasLayoutTest, WithNothingChangedTheCanvasesDoNotLayOutAgain) {
  const int nBefore = group->nCalculated;
  const std::vector<Vector3> before = Corners();
  for (int i = 0; i < 5; ++i) Canvas::ForceUpdateCanvases();
  EXPECT_EQ(group->nCalculated, nBefore);
  EXPECT_EQ(Corners(), before);
  // Something unrelated to any canvas changes nothing either.
  scene().CreateObject("World object").transform().SetPosition({3, 4, 5});
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(group->nCalculated, nBefore + 2) << "a new object counts as a change of the hierarchy: one pass";
}

// A change the layout pass reads: after the canvases' update, the rectangles are where a full
// pass of their own would put them.
struct LayoutChange {
  std::string sName;
  // Where a case needs preparation, it updates the canvases itself before its last step, so that
  // only this last step is left for the test's update to notice.
  std::function<void(CanvasLayoutTest&)> change;
};

// The parameter comes in through WithParamInterface because the base fixture is already a test
// class; TestWithParam would bring in a second one.
class CanvasLayoutChangeTest : public CanvasLayoutTest, public ::testing::WithParamInterface<LayoutChange> {};

TEST_P(CanvasLayoutChangeTest, IsLaidOutAtTheNextUpdateAsAFullPassWould) {
  GetParam().change(*this);
  Canvas::ForceUpdateCanvases();
  const std::vector<Vector3> updated = Corners();
  // The forced pass works whatever the update decided to skip, so a rectangle it still moves is
  // one the update missed. This needs a pass that repeats itself exactly, which the last test in
  // LayoutTest.cpp checks.
  engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(canvas->rectTransform());
  EXPECT_EQ(updated, Corners()) << GetParam().sName << ": the update missed the change";
}

using T = CanvasLayoutTest;

INSTANTIATE_TEST_SUITE_P(
    EveryInput, CanvasLayoutChangeTest,
    ::testing::Values(
        LayoutChange{"text", [](T& t) { t.label->SetText(std::string(70, 'y')); }},
        LayoutChange{"font size", [](T& t) { t.label->SetFontSize(33); }},
        LayoutChange{"wrapping", [](T& t) { t.label->SetWrapping(false); }},
        LayoutChange{"rich text",
                     [](T& t) {
                       // The text goes in and is laid out first; otherwise its own change would
                       // cause the pass and the switch to rich text would go untested.
                       t.label->SetText("<b>bold</b> and a long line of plain words after it");
                       Canvas::ForceUpdateCanvases();
                       t.label->SetRichText(true);
                     }},
        LayoutChange{"preferred height", [](T& t) { t.element->SetPreferredHeight(140); }},
        LayoutChange{"ignored element", [](T& t) { t.element->SetIgnoreLayout(true); }},
        LayoutChange{"spacing", [](T& t) { t.group->SetSpacing(21); }},
        LayoutChange{"padding",
                     [](T& t) {
                       t.group->SetPadding(RectOffset{7, 9, 11, 13});
                     }},
        LayoutChange{"child control", [](T& t) { t.group->SetChildControlSize(false, false); }},
        LayoutChange{"fit mode", [](T& t) { t.fitter->SetVerticalFit(ContentSizeFitter::FitMode::MinSize); }},
        LayoutChange{"group disabled", [](T& t) { t.group->SetEnabled(false); }},
        LayoutChange{"fitter disabled", [](T& t) { t.fitter->SetEnabled(false); }},
        LayoutChange{"row hidden", [](T& t) { t.plain->SetActive(false); }},
        LayoutChange{"row moved up", [](T& t) { t.plain->transform().SetAsFirstSibling(); }},
        LayoutChange{"row moved out", [](T& t) { t.plain->transform().SetParent(&t.panel->transform()); }},
        LayoutChange{"row pushed aside",
                     [](T& t) {
                       t.plain->transform().SetLocalPosition({60, -70, 0});
                     }},
        LayoutChange{"row resized",
                     [](T& t) {
                       // A group that controls sizes would overwrite the new one, so the control
                       // is given up and settled first.
                       t.group->SetChildControlSize(false, false);
                       Canvas::ForceUpdateCanvases();
                       t.RectOf(*t.plain).SetSize({90, 90});
                     }},
        LayoutChange{"row added", [](T& t) { t.AddRow(45); }},
        LayoutChange{"row destroyed", [](T& t) { t.DestroyNow(*t.plain); }},
        LayoutChange{"list resized",
                     [](T& t) {
                       // The width is what lasts, since the fitter sets the height again: at 250
                       // the label's 300 units no longer fit one line, so the rows below it move
                       // as well.
                       t.RectOf(*t.list).SetSize({250, 10});
                     }},
        LayoutChange{"panel resized",
                     [](T& t) {
                       // Anchored to the panel's corners, the list changes size with the panel;
                       // with fixed anchors it would keep its width of 400.
                       t.RectOf(*t.list).SetAnchors({0, 0}, {1, 1});
                       Canvas::ForceUpdateCanvases();
                       t.RectOf(*t.panel).SetSize({320, 700});
                     }},
        LayoutChange{"sprite",
                     [](T& t) {
                       t.element->SetEnabled(false);
                       Canvas::ForceUpdateCanvases();
                       t.icon->SetSprite(engine::ui::Sprite::Create("Icon", 64, 96));
                     }},
        LayoutChange{"screen size",
                     [](T& t) {
                       // Stretched over the canvas, the panel follows its size, so a new screen
                       // size reaches a rectangle below the canvas.
                       t.RectOf(*t.panel).SetAnchors({0, 0}, {1, 1});
                       Canvas::ForceUpdateCanvases();
                       engine::Context::Require().application().SetScreenSize(720, 1280);
                     }},
        LayoutChange{"canvas scaler",
                     [](T& t) {
                       t.RectOf(*t.panel).SetAnchors({0, 0}, {1, 1});
                       auto& scaler = t.Root().gameObject().AddComponent<engine::ui::CanvasScaler>();
                       Canvas::ForceUpdateCanvases();
                       scaler.SetScaleFactor(2);
                     }}),
    [](const auto& info) {
      std::string s = info.param.sName;
      // GoogleTest accepts only letters, digits and underscores in a test name: "font size"
      // becomes font_size. A new case therefore needs a name without other punctuation that stays
      // unique after this.
      for (char& c : s)
        if (c == ' ') c = '_';
      return s;
    });

// Names of the graphics in the order the canvases draw them.
std::vector<std::string> Drawn() {
  // The order is asked for without updating the canvases first, so DrawOrder itself has to reflect
  // the latest change. Later names are drawn over earlier ones.
  std::vector<std::string> out;
  for (const engine::ui::Graphic* g : Canvas::DrawOrder()) out.push_back(g->gameObject().name());
  return out;
}

using Names = std::vector<std::string>;

class CanvasDrawOrderTest : public ui_test::UiTest {};

// Each step starts from the scene the step before it left, so a step added or moved shifts the
// names expected after it.
TEST_F(CanvasDrawOrderTest, FollowsEveryChangeOfTheHierarchyAndTheSorting) {
  auto& t = *this;
  GameObject& a = t.Panel("A", {0, 0}, {10, 10});
  GameObject& b = t.Panel("B", {0, 0}, {10, 10});
  GameObject& c = t.Panel("C", {0, 0}, {10, 10});
  EXPECT_EQ(Drawn(), (Names{"A", "B", "C"}));
  c.transform().SetAsFirstSibling();
  EXPECT_EQ(Drawn(), (Names{"C", "A", "B"}));
  a.SetActive(false);
  EXPECT_EQ(Drawn(), (Names{"C", "B"}));
  a.SetActive(true);
  a.GetComponent<engine::ui::Image>()->SetEnabled(false);
  EXPECT_EQ(Drawn(), (Names{"C", "B"}));
  a.GetComponent<engine::ui::Image>()->SetEnabled(true);
  // A parent is drawn before its children and these before the parent's next sibling: C, then B
  // inside it, then A.
  b.transform().SetParent(&c.transform());
  EXPECT_EQ(Drawn(), (Names{"C", "B", "A"}));

  auto& overlay = scene().CreateObject("Overlay").AddComponent<Canvas>();
  t.Panel("D", {0, 0}, {10, 10}, &overlay.gameObject());
  EXPECT_EQ(Drawn(), (Names{"C", "B", "A", "D"}));
  overlay.SetSortingOrder(-1);
  EXPECT_EQ(Drawn(), (Names{"D", "C", "B", "A"}));
  overlay.SetEnabled(false);
  EXPECT_EQ(Drawn(), (Names{"C", "B", "A"}));
  overlay.SetEnabled(true);

  // A nested canvas that sorts on its own draws apart from its parent's.
  auto& nested = b.AddComponent<Canvas>();
  nested.SetOverrideSorting(true);
  // Order 3 takes B out of its place after C and puts it above everything on the parent canvas,
  // although it is still C's child.
  nested.SetSortingOrder(3);
  EXPECT_EQ(Drawn(), (Names{"D", "C", "A", "B"}));
  // Destroy only marks the component, which stays until FlushDestroyed; the draw order must leave
  // it out at once, so B returns to its place after C.
  scene().Destroy(nested);
  EXPECT_EQ(Drawn(), (Names{"D", "C", "B", "A"})) << "a canvas to be destroyed no longer sorts";
  scene().FlushDestroyed();
  // B goes with C, being its child.
  scene().DestroyImmediate(c);
  EXPECT_EQ(Drawn(), (Names{"D", "A"}));
  t.Panel("E", {0, 0}, {10, 10});
  EXPECT_EQ(Drawn(), (Names{"D", "A", "E"}));
}

}  // namespace
