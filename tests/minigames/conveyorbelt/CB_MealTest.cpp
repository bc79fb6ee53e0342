/*
 * Drives meals, plates, bubbles and the belt texture directly, without a running mini-game. The
 * fixture stands in for the game: it supplies the belt speed, the playing state and the on-belt
 * test, and records what meals and plates report in m_deleted, m_results and m_ended. Pointer
 * events are built from world positions by At and handed straight to a meal's dish, so a test
 * decides which plate lies under the pointer. Reactions to events are checked at once, movement
 * after Step, where one frame is 1/32 s.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Texture2D.h"
#include "engine/input/Camera.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "minigames/conveyorbelt/CB_Belt.h"
#include "minigames/conveyorbelt/CB_Meal.h"
#include "minigames/conveyorbelt/CB_OrderView.h"
#include "tests/testing/Testing.h"

// The meals, plates and bubbles on one device, driven by hand: drags, throws, drops and the
// plates' slides, frame by frame on the simulated clock.
namespace {

using engine::ui::PointerEventData;

// Half the belt's width. A meal with x from -190 to 190, edges included, counts as on the belt.
constexpr float kBeltHalf = 190;

class CB_MealTest : public testing_support::DeviceTest {
 protected:
  // The templates must be in the catalogue before NewMeal or NewPlate instantiates them.
  CB_MealTest() {
    CB_Meal::RegisterTemplates(device().catalogue());
    CB_OrderView::RegisterTemplates(device().catalogue());
    engine::GameObject& eye = scene().CreateObject("Camera");
    eye.transform().SetPosition({0, 800, -1000});
    m_camera = &eye.AddComponent<engine::Camera>();
    // With an orthographic view depth does not change the screen point, so events made at z = 0
    // line up with meals lying at z = -100.
    m_camera->SetOrthographicSize(960);
  }

  CB_Meal& NewMeal(engine::Vector3 vPos, int nItem = 1, int nColor = 0) {
    engine::GameObject* object = scene().Instantiate(CB_Meal::TEMPLATE);
    CB_Meal& meal = *object->GetComponent<CB_Meal>();
    meal.transform().SetPosition(vPos);
    Setup(meal, nItem, nColor);
    return meal;
  }
  // Speed and playing state are passed as functions that read the fixture's fields when called, so
  // a test can change either one for meals already set up. Also used to set up a meal a second
  // time, as the pool does.
  void Setup(CB_Meal& meal, int nItem = 1, int nColor = 0) {
    meal.Setup(
        nItem, nColor, [this] { return m_fBeltSpeed; },
        [this](CB_Meal& m) {
          // The meal is recorded and switched off, not destroyed, so the pointers in m_deleted can
          // still be compared and the meal used again.
          m_deleted.push_back(&m);
          m.gameObject().SetActive(false);
        },
        [this] { return m_bPlaying; }, [](engine::Vector3 v) { return std::fabs(v.x) - kBeltHalf <= 0; }, true, nItem);
  }
  // The plate at a spot, with its bubble, showing an order.
  CB_OrderView& NewPlate(engine::Vector3 vSpot, const CB_Order& order, bool bLeft = true) {
    // Plate and bubble are both children of the spot, which gives them their resting place.
    engine::GameObject& spot = scene().CreateObject("Spot");
    spot.transform().SetPosition(vSpot);
    CB_OrderView& plate = *scene().Instantiate(CB_OrderView::TEMPLATE, &spot.transform())->GetComponent<CB_OrderView>();
    CB_OrderBubble& bubble =
        *scene().Instantiate(CB_OrderBubble::TEMPLATE, &spot.transform())->GetComponent<CB_OrderBubble>();
    plate.bubble(&bubble);
    // The 3 has no meaning beyond being recognisable: the callbacks hand it back, and tests look
    // for it in m_results and m_ended.
    plate.SetSlotId(3, bLeft);
    plate.onMealResult([this](bool bValid, int nSlot) { m_results.emplace_back(bValid, nSlot); });
    plate.onEndMealGiven([this](int nSlot) { m_ended.push_back(nSlot); });
    // The plate starts hidden, and SetOrder then shows it and begins its slide in, so a test must
    // step frames before it is at rest.
    plate.SetActive(false);
    plate.SetOrder(order);
    return plate;
  }

  // No raycast is made: the objects in the second argument are reported as hit wherever the
  // pointer is. With none given, the pointer is over no plate.
  PointerEventData At(engine::Vector3 vWorld, std::vector<engine::GameObject*> under = {}) {
    PointerEventData e;
    const engine::Vector3 vScreen = m_camera->WorldToScreenPoint(vWorld);
    e.position = {vScreen.x, vScreen.y};
    for (engine::GameObject* object : under) {
      engine::ui::RaycastResult hit;
      hit.gameObject = object;
      e.raycastResults.push_back(hit);
    }
    return e;
  }
  // Drag events go to the dish, not to the meal, so these three helpers need a meal that still has
  // one. A deleted meal has lost its dish until it is set up again.
  static void Begin(CB_Meal& meal, PointerEventData e) { meal.mealElt()->OnBeginDrag(e); }
  static void Drag(CB_Meal& meal, PointerEventData e) { meal.mealElt()->OnDrag(e); }
  static void End(CB_Meal& meal, PointerEventData e) { meal.mealElt()->OnEndDrag(e); }

  engine::Camera* m_camera = nullptr;
  // World units per second: 300 moves a meal 300 / 32 = 9.375 units down in a frame.
  float m_fBeltSpeed = 300;
  bool m_bPlaying = true;
  // The three lists grow in the order of the calls and are not emptied by Setup, so a test that
  // reuses them clears them itself.
  std::vector<CB_Meal*> m_deleted;
  std::vector<std::pair<bool, int>> m_results;
  std::vector<int> m_ended;
};

TEST_F(CB_MealTest, AMealRidesDownTheBeltAndLeavesBelowTheScreen) {
  CB_Meal& meal = NewMeal({50, 0, -100});
  ASSERT_NE(meal.mealElt(), nullptr);
  EXPECT_EQ(meal.mealElt()->gameObject().name().rfind("CB_MealElt1", 0), 0u) << meal.mealElt()->gameObject().name();
  const auto fAngle = meal.mealElt()->transform().localRotation();
  EXPECT_NE(fAngle, engine::Quaternion{}) << "rotated";
  // 16 frames x 9.375 = 150 units, from 0 to -150. That is the limit itself, and a meal goes only
  // once it is below it.
  Step(16);
  EXPECT_NEAR(meal.transform().position().y, -150, 1);
  EXPECT_TRUE(m_deleted.empty());
  Step(2);
  ASSERT_EQ(m_deleted.size(), 1u);
  EXPECT_EQ(m_deleted.front(), &meal);
  EXPECT_EQ(meal.mealElt(), nullptr) << "its dish goes with it";
  // Off the belt a meal stays where it is.
  CB_Meal& aside = NewMeal({kBeltHalf + 40, 600, -100});
  Step(10);
  EXPECT_EQ(aside.transform().position().y, 600);
}

// Thrown at 600 units a second, the speed is divided by 1.08 after each frame and the meal stops
// in the 39th, where it lies: still on the belt it rides on, off it it gets out.
TEST_F(CB_MealTest, AThrownMealSlidesThirtyNineFramesThenRidesOrGetsOut) {
  for (const bool bEndsOnBelt : {true, false}) {
    m_deleted.clear();
    // The release point is x0 + 120 and the slide is about 240.5 units. From -300 the meal ends
    // near -180 + 240.5 = 60.5, on the belt; from 0 it ends near 360.5, well past the edge at 190.
    const float x0 = bEndsOnBelt ? -300.0f : 0.0f;
    CB_Meal& meal = NewMeal({x0, 900, -100});
    // The belt stands still, so the sideways slide is the only movement.
    m_fBeltSpeed = 0;
    Begin(meal, At({x0, 900, 0}));
    ASSERT_TRUE(meal.bIsDragged());
    Drag(meal, At({x0, 900, 0}));
    // A second drag position is what makes a throw: 120 units between the two give a speed of 600.
    Drag(meal, At({x0 + 120, 900, 0}));
    End(meal, At({x0 + 120, 900, 0}));
    EXPECT_FALSE(meal.bIsDragged());
    EXPECT_FLOAT_EQ(meal.vLaunchedSpeed().x, 600);
    EXPECT_FLOAT_EQ(meal.transform().position().z, -100) << "back on the belt's depth";
    int nFrames = 0;
    // The limit of 100 keeps a meal that fails to stop from hanging the test.
    while (meal.vLaunchedSpeed().x != 0 && nFrames < 100) {
      Step();
      ++nFrames;
    }
    EXPECT_EQ(nFrames, 39) << bEndsOnBelt;
    const float fSlide = meal.transform().position().x - (x0 + 120);
    // The sum of 39 frames, the first at full speed: 600 / 32 = 18.75 units, each next one 1.08
    // times shorter, about 240.5 in all. The speed is about 32.2 after 38 divisions and 29.8 after
    // 39, when it is set to 0.
    EXPECT_NEAR(fSlide, 600.0f / 32 * (1 - std::pow(1 / 1.08f, 39)) / (1 - 1 / 1.08f), 0.5f);
    const std::vector<std::string>& told = meal.m_animator->history();
    if (bEndsOnBelt) {
      EXPECT_FALSE(meal.m_animator->GetBool("Hold"));
      EXPECT_EQ(std::count(told.begin(), told.end(), "SetTrigger GetOut"), 0);
    } else {
      EXPECT_EQ(std::count(told.begin(), told.end(), "SetTrigger GetOut"), 1);
    }
    const auto& sounds = engine::CurrentSoundSystem().oneShots();
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(),
                            [](const engine::SoundOneShot& s) { return s.path == "event:/Banquet/ReleaseTable"; }));
  }
}

TEST_F(CB_MealTest, AMealLetGoWithOneDragPositionIsNotThrownAndRidesOnAtOnce) {
  CB_Meal& meal = NewMeal({0, 900, -100});
  Begin(meal, At({0, 900, 0}));
  Drag(meal, At({30, 900, 0}));
  // The position of the begin event does not count for the speed, so a single drag leaves nothing
  // to measure a throw from.
  End(meal, At({30, 900, 0}));
  EXPECT_EQ(meal.vLaunchedSpeed(), engine::Vector3{});
  const float y = meal.transform().position().y;
  Step();
  EXPECT_LT(meal.transform().position().y, y);
}

TEST_F(CB_MealTest, OnlyOneMealIsDraggedAtATime) {
  CB_Meal& first = NewMeal({-60, 900, -100});
  CB_Meal& second = NewMeal({60, 900, -100});
  Begin(first, At({-60, 900, 0}));
  Begin(second, At({60, 900, 0}));
  EXPECT_TRUE(first.bIsDragged());
  EXPECT_FALSE(second.bIsDragged());
  // The dragged dish is one static pointer shared by the meals, which is what shuts the second one
  // out.
  EXPECT_EQ(CB_MealElt::sDraggedElt(), first.mealElt());
  Drag(second, At({90, 900, 0}));
  EXPECT_FALSE(second.bIsDragged()) << "its drag goes nowhere";
  End(first, At({-60, 900, 0}));
  EXPECT_EQ(CB_MealElt::sDraggedElt(), nullptr);
  // The refused attempt left nothing behind: once the first meal is let go, the second can be
  // taken as usual.
  Begin(second, At({60, 900, 0}));
  EXPECT_TRUE(second.bIsDragged());
}

// A drag begun before play takes the meal as soon as play starts; one released after play makes
// the meal disappear.
TEST_F(CB_MealTest, MealsMoveOnlyWhilePlayingAndGoAtTheEnd) {
  m_bPlaying = false;
  CB_Meal& meal = NewMeal({0, 900, -100});
  Begin(meal, At({0, 900, 0}));
  EXPECT_FALSE(meal.bIsDragged());
  EXPECT_TRUE(engine::CurrentSoundSystem().oneShots().empty());
  m_bPlaying = true;
  // A drag event takes the meal if the begin event could not. The grab sound comes at this point,
  // once, and not at the refused begin.
  Drag(meal, At({10, 900, 0}));
  EXPECT_TRUE(meal.bIsDragged());
  ASSERT_EQ(engine::CurrentSoundSystem().oneShots().size(), 1u);
  EXPECT_EQ(engine::CurrentSoundSystem().oneShots().front().path, "event:/Banquet/GrabPlate");
  EXPECT_FALSE(meal.mealElt()->collider()->enabled()) << "the pointer sees the plates below";
  m_bPlaying = false;
  // The meal is handed back inside the end event, without a frame in between.
  End(meal, At({10, 900, 0}));
  EXPECT_EQ(m_deleted, (std::vector<CB_Meal*>{&meal}));
}

// A meal dragged off the bottom goes while held; set up again from the pool, it rides the belt
// instead of waiting, still "held", where it enters.
TEST_F(CB_MealTest, AMealTakenBackWhileHeldRidesAgainWhenReused) {
  CB_Meal& meal = NewMeal({0, 300, -100});
  Begin(meal, At({0, 300, 0}));
  // The drag alone only moves the meal to -200; the bottom limit is checked in the next frame.
  Drag(meal, At({0, -200, 0}));
  Step();
  ASSERT_EQ(m_deleted.size(), 1u) << "below -150 even while held";
  EXPECT_TRUE(meal.bIsDragged());
  // Done here by hand as for a meal taken from the pool: switch on, place, then Setup, which has
  // to clear what the broken-off drag left behind.
  meal.gameObject().SetActive(true);
  meal.transform().SetPosition({0, 2000, -100});
  Setup(meal, 2, 1);
  // If the shared pointer still named the old dish, no other meal could be grabbed from here on.
  EXPECT_EQ(CB_MealElt::sDraggedElt(), nullptr) << "the destroyed dish holds no drag";
  EXPECT_FALSE(meal.bIsDragged());
  EXPECT_EQ(meal.overOrderView(), nullptr);
  EXPECT_EQ(meal.offsetToMouse(), engine::Vector3{});
  Step();
  EXPECT_LT(meal.transform().position().y, 2000) << "it rides";
}

// Dropped on an empty plate a meal is served: the result is told in the frame of the drop, the
// plate slides out and tells its end 1.5 s later. A plate that holds a meal is no target.
TEST_F(CB_MealTest, AMealDroppedOnAnEmptyPlateIsServedAndAFullPlateIsNoTarget) {
  CB_OrderView& plate = NewPlate({-400, 800, 0}, CB_Order(1, 0, true, 1));
  EXPECT_EQ(plate.vStartPosition().x, -50) << "a left plate comes from the belt's side";
  // 20 frames are 0.625 s, enough for the slide from -50 to the spot at -400. The bubble appears
  // once the plate has arrived.
  Step(20);
  EXPECT_EQ(plate.transform().position(), plate.vSlotPosition());
  EXPECT_TRUE(plate.bubble()->gameObject().activeSelf());

  CB_Meal& meal = NewMeal({0, 800, -100}, 1, 0);
  Begin(meal, At({0, 800, 0}));
  // The plate becomes the target through the hit list of the event, and it is told so while the
  // meal is still held.
  Drag(meal, At({-400, 800, 0}, {&plate.gameObject()}));
  EXPECT_EQ(meal.overOrderView(), &plate);
  EXPECT_TRUE(plate.m_animator->GetBool("Over"));
  End(meal, At({-400, 800, 0}, {&plate.gameObject()}));
  EXPECT_EQ(m_results, (std::vector<std::pair<bool, int>>{{true, 3}}));
  EXPECT_FALSE(plate.bIsEmpty());
  // As a child of the plate the meal moves along with it during the slide out.
  EXPECT_EQ(meal.transform().parent(), &plate.transform());
  const std::vector<std::string>& bubbleTold = plate.bubble()->m_animator->history();
  EXPECT_EQ(std::count(bubbleTold.begin(), bubbleTold.end(), "SetTrigger Good"), 1);

  // A second meal over the full plate finds no target and is thrown.
  CB_Meal& other = NewMeal({0, 700, -100}, 2, 0);
  Begin(other, At({0, 700, 0}));
  Drag(other, At({-100, 700, 0}, {&plate.gameObject()}));
  // Two positions 100 units apart to the left, so the release is a throw with a negative x speed.
  // The full plate is in both hit lists and is still passed over.
  Drag(other, At({-200, 700, 0}, {&plate.gameObject()}));
  EXPECT_EQ(other.overOrderView(), nullptr);
  End(other, At({-200, 700, 0}, {&plate.gameObject()}));
  EXPECT_EQ(m_results.size(), 1u);
  EXPECT_LT(other.vLaunchedSpeed().x, 0);

  // No frame has run since the drop, so this is 47 / 32 = 1.47 s, just before the end at 1.5 s.
  // The two frames after it reach 1.53 s.
  Step(47);
  EXPECT_TRUE(m_ended.empty());
  Step(2);
  EXPECT_EQ(m_ended, (std::vector<int>{3}));
  EXPECT_TRUE(plate.bIsEmpty());
  EXPECT_FALSE(plate.bIsShown());
  EXPECT_FALSE(plate.bubble()->gameObject().activeSelf());
  // Counted by pointer, so it does not matter whether the thrown meal has been handed back as
  // well.
  EXPECT_EQ(std::count(m_deleted.begin(), m_deleted.end(), &meal), 1) << "the served meal goes with the plate";
}

TEST_F(CB_MealTest, APlateShowsItsOrdersColourDishAndCross) {
  struct Case {
    CB_Order order;
    std::string sPlate;
    bool bCross;
  };
  // Colour -1 accepts any colour and gets the Any plate, while colour 3 gets Plate_3. The cross
  // marks an order for anything but the dish shown, whose third argument is false.
  const Case cases[] = {
      {CB_Order(2, -1, true, 2), "Sprites/ConveyorBelt/Plate_Any", false},
      {CB_Order(0, 3, false, 0), "Sprites/ConveyorBelt/Plate_3", true},
  };
  for (const Case& c : cases) {
    CB_OrderView& plate = NewPlate({400, 800, 0}, c.order, false);
    EXPECT_EQ(plate.m_plateRenderer->spritePath(), c.sPlate);
    EXPECT_EQ(plate.bubble()->m_itemRenderer->spritePath(),
              "Sprites/ConveyorBelt/Dish_" + std::to_string(c.order.shownEltId()));
    EXPECT_EQ(plate.bubble()->m_itemCross->enabled(), c.bCross);
    EXPECT_FALSE(plate.bubble()->gameObject().activeSelf()) << "hidden while the plate slides in";
    EXPECT_EQ(plate.vStartPosition().x, 50);
  }
}

TEST_F(CB_MealTest, ABubbleShowsTheTipTowardsItsPlate) {
  CB_OrderBubble& bubble = *scene().Instantiate(CB_OrderBubble::TEMPLATE)->GetComponent<CB_OrderBubble>();
  // The index is 0 or 2 for up or down, plus 0 or 1 for left or right: down and right is 2 + 1 =
  // 3. Exactly one tip is enabled at a time.
  const struct {
    bool bUp, bLeft;
    std::size_t nShown;
  } cases[] = {{true, true, 0}, {true, false, 1}, {false, true, 2}, {false, false, 3}};
  for (const auto& c : cases) {
    bubble.SetTips(c.bUp, c.bLeft);
    for (std::size_t i = 0; i < bubble.m_bubbleTips.size(); ++i)
      EXPECT_EQ(bubble.m_bubbleTips[i]->enabled(), i == c.nShown) << c.bUp << c.bLeft << i;
  }
  // An order for anything but element 2 in any colour takes element 3 and refuses 2. An order for
  // element 2 in colour 1 refuses the right element in colour 0.
  EXPECT_EQ(CB_Order(2, -1, false, 4).IsMealValid(3, 1), true);
  EXPECT_EQ(CB_Order(2, -1, false, 4).IsMealValid(2, 1), false);
  EXPECT_EQ(CB_Order(2, 1, true, 4).IsMealValid(2, 0), false);
}

// The belt's texture moves its own height per that many world units of the belt's speed.
TEST_F(CB_MealTest, TheBeltScrollsItsTextureAtTheBeltsSpeed) {
  engine::GameObject& object = scene().CreateObject("Belt");
  auto& renderer = object.AddComponent<engine::MeshRenderer>();
  auto material = std::make_shared<engine::Material>("Belt");
  material->SetMainTexture(std::make_shared<engine::Texture2D>("Belt", 512, 1024));
  renderer.SetSharedMaterial(material);
  CB_Belt& belt = object.AddComponent<CB_Belt>();
  // 256 units a second over a texture 1024 high is 0.25 heights a second, so the 32 frames below,
  // one second, move the offset by -0.25.
  belt.SetSpeed(256);
  EXPECT_FLOAT_EQ(belt.fSpeed(), 0.25f);
  Step(32);
  EXPECT_NEAR(belt.mainMaterial()->mainTextureOffset().y, -0.25f, 1e-4);
  // The belt scrolls a material of its own. Moving the shared one would shift whatever else is
  // drawn with it.
  EXPECT_EQ(material->mainTextureOffset().y, 0) << "the template's material stays";
  // Speed 0 holds the texture where it is; the offset does not jump back to 0.
  belt.SetSpeed(0);
  Step(8);
  EXPECT_NEAR(belt.mainMaterial()->mainTextureOffset().y, -0.25f, 1e-4);
}

}  // namespace
