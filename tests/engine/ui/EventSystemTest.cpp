/*
 * Sends pointers at small canvases and checks which object receives them, what a refused tap
 * reports, and how drags, scrolling and canvas scaling behave. The fixture places one button at
 * the centre of the canvas and counts its clicks. Tests aim at objects by reference with Press and
 * Drag, or at screen points with Tap, the PointerDown family and input reported ahead of Step.
 * Positions are given in canvas units, which Screen turns into the points a pointer uses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::ui::Button;
using engine::ui::Canvas;
using engine::ui::CanvasGroup;
using engine::ui::Image;
using engine::ui::PointerEventData;
using engine::ui::PointerEvents;
using Status = engine::ui::TapResult::Status;

// Every pointer event an object receives, in order, and the names under the pointer at each drag.
struct Recorder {
  std::vector<std::string> events;
  std::vector<std::vector<std::string>> underPointer;

  // The handlers keep a pointer to this recorder, so it has to stay in place while p can still
  // raise events. The lambda note itself may go, since each handler copies what it needs.
  void Attach(PointerEvents& p) {
    auto note = [this](const char* what) { return [this, what](PointerEventData&) { events.emplace_back(what); }; };
    p.onPointerDown().Add(note("down"));
    p.onPointerUp().Add(note("up"));
    p.onPointerClick().Add(note("click"));
    p.onBeginDrag().Add(note("begin"));
    p.onEndDrag().Add(note("end"));
    p.onDrag().Add([this](PointerEventData& e) {
      events.emplace_back("drag");
      std::vector<std::string> names;
      for (const auto& hit : e.raycastResults) names.push_back(hit.gameObject->name());
      underPointer.push_back(names);
    });
  }
};

class EventSystemTest : public ui_test::UiTest {
 protected:
  EventSystemTest() { MakeButton(); }

  // Also called again after ResetScene, when button still points into the old scene; the count of
  // clicks goes on, so callers compare it with its value before.
  Button& MakeButton() {
    button = &Panel("Button", {0, 0}, {200, 100}).AddComponent<Button>();
    button->onClick().Add([this] { ++clicks; });
    return *button;
  }

  int clicks = 0;
  Button* button = nullptr;
};

TEST_F(EventSystemTest, EveryWayOfTappingReachesTheButtonThroughTheSameDispatch) {
  auto& input = engine::Input::Current();
  const Vector2 centre = Screen({0, 0});
  struct Way {
    const char* name;
    std::function<bool()> tap;
  };
  const std::vector<Way> ways = {
      {"press by reference", [&] { return static_cast<bool>(events().Press(*button)); }},
      {"tap at its centre", [&] { return static_cast<bool>(events().Tap(centre)); }},
      {"a finger, frame by frame",
       [&] {
         input.TouchDown(3, centre);
         input.TouchUp(3, centre);  // reported together, still a press frame then a release frame
         Step(2);
         return true;
       }},
      {"the mouse, frame by frame",
       [&] {
         input.MouseDown(0, centre);
         input.MouseUp(0, centre);
         Step(2);
         return true;
       }},
  };
  for (const Way& way : ways) {
    const int before = clicks;
    EXPECT_TRUE(way.tap()) << way.name;
    EXPECT_EQ(clicks, before + 1) << way.name;
  }
}

TEST_F(EventSystemTest, RefusedTapsSayWhyAndReachNothing) {
  struct Case {
    const char* name;
    std::function<void(GameObject& button)> arrange;
    Status status;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a full-screen mask drawn later",
       [&](GameObject&) {
         Panel("PopupMask", {0, 0}, {1080, 1920});
       },
       Status::Blocked, "covered by 'Canvas/PopupMask'"},
      {"its own flag", [&](GameObject& b) { b.GetComponent<Button>()->SetInteractable(false); },
       Status::NotInteractable, "'Canvas/Button' is not interactable"},
      {"a canvas group refusing interaction",
       [&](GameObject& b) {
         auto& group = Rect("Group", {0, 0}, {1080, 1920});
         group.AddComponent<CanvasGroup>().SetInteractable(false);
         // Keeping the world position leaves the button at the centre, where the tap further down
         // aims.
         b.transform().SetParent(&group.transform(), true);
       },
       Status::NotInteractable, "a canvas group above it refuses interaction"},
      {"a canvas group letting pointers through to nothing",
       [&](GameObject& b) { b.AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }, Status::NotHit,
       "nothing takes pointers"},
      {"a canvas group letting pointers through to what lies beneath",
       [&](GameObject& b) {
         // Placed beneath the button, the background now catches what the button lets through, so
         // the refusal changes from NotHit in the case above to Blocked.
         Panel("Background", {0, 0}, {1080, 1920}).transform().SetAsFirstSibling();
         b.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
       },
       Status::Blocked, "covered by 'Canvas/Background'"},
      {"an inactive parent",
       [&](GameObject& b) {
         auto& hud = Rect("Hud", {0, 0}, {10, 10});
         b.transform().SetParent(&hud.transform(), true);
         hud.SetActive(false);
       },
       Status::Inactive, "('Canvas/Hud' is switched off)"},
      {"outside its scroll view's mask",
       [&](GameObject& b) {
         // The viewport covers heights 400 to 600 and the button -50 to 50, so the mask cuts the
         // button away entirely.
         auto& viewport = Rect("Viewport", {0, 500}, {200, 200});
         viewport.AddComponent<engine::ui::Mask>();
         b.transform().SetParent(&viewport.transform(), true);
       },
       Status::NotHit, "or a mask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScene();
    GameObject& b = MakeButton().gameObject();
    c.arrange(b);
    const int before = clicks;
    const auto result = events().Press(b);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.sWhy.find(c.why), std::string::npos) << result.sWhy;
    // A real tap at the same point reaches no button either.
    events().Tap(Screen({0, 0}));
    EXPECT_EQ(clicks, before);
  }
}

TEST_F(EventSystemTest, ObjectsLiftedUnderABlockerStayClickable) {
  auto& blocker = Panel("FtueBackground", {0, 0}, {1080, 1920});
  EXPECT_EQ(events().Press(*button).status, Status::Blocked);
  // As a child of the blocker the button is drawn after it and thus lies on top; its position on
  // the screen is kept.
  button->transform().SetParent(&blocker.transform(), true);
  EXPECT_TRUE(events().Press(*button));
  // Put back beneath it: the blocker counts only while its image is enabled, its object staying active.
  button->transform().SetParent(&canvas->transform(), true);
  button->transform().SetAsFirstSibling();
  EXPECT_EQ(events().Press(*button).status, Status::Blocked);
  blocker.GetComponent<Image>()->SetEnabled(false);
  EXPECT_TRUE(events().Press(*button));
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, AbsentTargetsAreRefusedNotDereferenced) {
  // The reference outlives its object, and Press must report that instead of following it.
  engine::Ref<GameObject> cell(&button->gameObject());
  scene().DestroyImmediate(button->gameObject());
  EXPECT_EQ(events().Press(cell).status, Status::NotFound);
  auto& pending = Panel("Pending", {0, 0}, {10, 10});
  // Destroy leaves the object in place until the next flush; Press already treats it as gone.
  scene().Destroy(pending);
  EXPECT_EQ(events().Press(pending).status, Status::NotFound);
}

TEST_F(EventSystemTest, AControlMayDestroyItselfInsideItsOwnClickHandler) {
  auto& cell = Panel("Cell", {0, 300}, {100, 100});
  auto& remove = cell.AddComponent<Button>();
  int after = 0;
  // This handler destroys the button in the middle of its own dispatch, so the dispatch may not
  // rely on the button surviving it. It has to be added first, or the second handler would run
  // before anything was destroyed and prove nothing.
  remove.onClick().Add([&] { scene().DestroyImmediate(cell); });
  remove.onClick().Add([&] { ++after; });
  EXPECT_TRUE(events().Press(remove));
  // The click's other handlers still run, as in the engines the game was written for.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(scene().Find("Cell"), nullptr);
}

TEST_F(EventSystemTest, TheLastDrawnGraphicTakesThePointer) {
  auto& low = scene().CreateObject("LowCanvas").AddComponent<Canvas>();
  low.SetSortingOrder(-5);
  auto& under = Panel("Under", {0, 0}, {400, 400}, &low.gameObject());
  auto& high = scene().CreateObject("HighCanvas").AddComponent<Canvas>();
  high.SetSortingOrder(300);
  auto& curtain = Panel("Curtain", {0, 0}, {400, 400}, &high.gameObject());
  // Inside the 400 wide panels, which reach 200 from the centre, but outside the fixture's button,
  // which reaches only 100 by 50 and would otherwise take the tap.
  const Vector2 point = Screen({150, 150});

  EXPECT_EQ(events().Tap(point).hit.Get(), &curtain) << "the canvas with the highest order is on top";
  curtain.GetComponent<Image>()->SetRaycastTarget(false);
  EXPECT_EQ(events().Tap(point).hit.Get(), &under) << "then the default canvas, then the low one";
  auto& a = Panel("A", {150, 150}, {50, 50});
  auto& b = Panel("B", {150, 150}, {50, 50});
  EXPECT_EQ(events().Tap(point).hit.Get(), &b);
  a.transform().SetAsLastSibling();
  EXPECT_EQ(events().Tap(point).hit.Get(), &a) << "siblings draw in order";
  auto& card = Rect("Card", {0, 0}, {1, 1}, &b);
  // Without its own order Face would be drawn with B and so beneath A, which is now the last
  // sibling; the order of 500 lifts it above A.
  card.AddComponent<Canvas>().SetOverrideSorting(true);
  card.GetComponent<Canvas>()->SetSortingOrder(500);
  auto& face = Panel("Face", {0, 0}, {50, 50}, &card);
  EXPECT_EQ(events().Tap(point).hit.Get(), &face) << "a nested canvas with its own order leaves its parent's";
}

TEST_F(EventSystemTest, AnAlphaTestedImageTakesOnlyItsOpaquePixels) {
  // Left half transparent, right half opaque.
  auto sprite = engine::ui::Sprite::Create("MainPlace/Castle", 2, 1);
  sprite->SetAlpha({0, 255});
  auto& image = *button->GetComponent<Image>();
  image.SetSprite(sprite);
  // Alpha 0 lies under the threshold of 0.1 and 255, read as 1, over it. The button is 200 wide,
  // so x = 50 falls on the right pixel and x = -50 on the left.
  image.SetAlphaHitTestMinimumThreshold(0.1f);
  Panel("Behind", {0, 0}, {1080, 1920}).transform().SetAsFirstSibling();
  EXPECT_EQ(events().Tap(Screen({50, 0})).hit.Get(), &button->gameObject());
  EXPECT_EQ(events().Tap(Screen({-50, 0})).hit->name(), "Behind");
}

TEST_F(EventSystemTest, ADragKeepsItsTargetAndListsWhatLiesUnderThePointer) {
  auto& piece = Panel("Piece", {0, 300}, {50, 50});
  Recorder pieceLog, plateLog;
  pieceLog.Attach(piece.AddComponent<PointerEvents>());
  auto& plate = Panel("Plate", {300, 300}, {100, 100});
  plateLog.Attach(plate.AddComponent<PointerEvents>());
  // The dragged piece lets pointers through, so that the list shows what it is dropped on.
  piece.GetComponent<PointerEvents>()->onBeginDrag().Add(
      [&](PointerEventData&) { piece.GetComponent<Image>()->SetRaycastTarget(false); });

  // From x = 0 the pointer moves 300 in three steps, one drag event each, and ends at the plate's
  // centre; the plate covers 250 to 350, so the last list is the one that must name it.
  ASSERT_TRUE(events().Drag(piece, {300, 0}, 3));

  // No click here: the release comes over the plate, not over the piece that was pressed.
  EXPECT_EQ(pieceLog.events, (std::vector<std::string>{"down", "begin", "drag", "drag", "drag", "up", "end"}));
  EXPECT_TRUE(plateLog.events.empty()) << "the plate under the pointer got nothing";
  ASSERT_EQ(pieceLog.underPointer.size(), 3u);
  EXPECT_EQ(pieceLog.underPointer.back(), (std::vector<std::string>{"Plate"}));
}

TEST_F(EventSystemTest, ADragBeginsOnTheFirstMoveUnlessAThresholdIsSet) {
  auto& piece = Panel("Piece", {0, 300}, {50, 50});
  Recorder log;
  log.Attach(piece.AddComponent<PointerEvents>());
  const Vector2 at = Screen({0, 300});
  events().SetDragThreshold(10);
  events().PointerDown(1, at);
  events().PointerMove(1, at + Vector2{5, 0});
  EXPECT_EQ(log.events, (std::vector<std::string>{"down"}));
  // The distance counts from the press, not from the last move: 12 passes the threshold of 10,
  // though this move adds only 7.
  events().PointerMove(1, at + Vector2{12, 0});
  events().PointerUp(1, at + Vector2{12, 0});
  EXPECT_EQ(log.events, (std::vector<std::string>{"down", "begin", "drag", "up", "click", "end"}))
      << "released over itself: the drag and the click both end";
}

TEST_F(EventSystemTest, DraggingAButtonInsideAScrollViewScrollsInsteadOfClicking) {
  auto& view = Panel("Scroll", {0, 0}, {300, 300});
  view.AddComponent<engine::ui::Mask>();
  auto& scroll = view.AddComponent<engine::ui::ScrollRect>();
  auto& content = Rect("Content", {0, -350}, {300, 1000}, &view);  // its top at the view's top
  // The content is 700 longer than the view, so its position runs over 700 units: the drag of 350
  // below takes the normalized position from 1 to 0.5 and the anchored y from -350 to 0.
  scroll.SetContent(&R(content));
  scroll.SetHorizontal(false);
  button->transform().SetParent(&content.transform(), true);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1, 1e-4);

  ASSERT_TRUE(events().Drag(button->gameObject(), {0, 350}, 2));

  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(R(content).anchoredPosition().y, 0, 1e-3);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-4);
  // The button has scrolled out of view: drag the view itself on.
  ASSERT_TRUE(events().Drag(view, {0, 5000}, 1));
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0, 1e-4) << "dragging stops at the content's end";
  scroll.SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(R(content).anchoredPosition().y, -350, 1e-3);
}

TEST_F(EventSystemTest, ScreenPointsFollowTheCanvasScaleFactor) {
  struct Case {
    int width, height;
    engine::ui::CanvasScaler::ScaleMode mode;
    float factor;
    float expected;
  };
  using Mode = engine::ui::CanvasScaler::ScaleMode;
  // For these sizes ScaleWithScreenSize gives the smaller of width / 1080 and height / 1920: 1536
  // x 2048 yields 1.42 and 1.07, so 1.07 is expected. ConstantPixelSize passes the factor on
  // unchanged, in the last case 1280 / 1920.
  const std::vector<Case> cases = {
      {1080, 1920, Mode::ScaleWithScreenSize, 1, 1},
      {540, 960, Mode::ScaleWithScreenSize, 1, 0.5f},
      {1536, 2048, Mode::ScaleWithScreenSize, 1, 2048 / 1920.0f},  // wider: the full height fits
      {1080, 2400, Mode::ConstantPixelSize, 1, 1},                 // letterboxed: a fixed factor
      {720, 1600, Mode::ConstantPixelSize, 720 * 16 / 9.0f / 1920, 720 * 16 / 9.0f / 1920},
  };
  auto& scaler = canvas->gameObject().AddComponent<engine::ui::CanvasScaler>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    device().application().SetScreenSize(c.width, c.height);
    scaler.SetScaleMode(c.mode);
    scaler.SetScaleFactor(c.factor);
    // The factor is read before the canvases update, so it must follow the screen and the scaler
    // at once; the rectangle's size is read after the update.
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(R(canvas->gameObject()).size().y, c.height / c.expected, 1e-2);
    const Vector2 centre{c.width / 2.0f, c.height / 2.0f};
    // Close to the button's corner at 100 by 50 units, so a wrong factor misses: at 0.5 the offset
    // is 45 by 20 pixels, while 90 by 40 unscaled pixels would be 180 by 80 units, outside the
    // button.
    const Vector2 onButton = centre + Vector2{90, 40} * c.expected;
    EXPECT_EQ(events().Tap(onButton).hit.Get(), &button->gameObject());
    EXPECT_TRUE(events().Press(*button));
  }
}

}  // namespace
