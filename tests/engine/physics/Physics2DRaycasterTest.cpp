/*
 * Checks that 2D colliders seen by a camera take part in pointer handling like UI elements do. The
 * fixture's raycaster sits on the camera; the event system asks it for what lies under a screen
 * point, then sends presses and drags to a PointerEvents handler, which may sit on an ancestor of
 * the collider. Listen records what a handler hears, and NamesUnder shows the ordered hit list
 * itself. Input arrives either straight through the event system or as touches and mouse presses
 * handled at the next Step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvents.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::CircleCollider2D;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::PointerEventData;
using engine::ui::PointerEvents;

// Every pointer event of one object, with the names under the pointer at each drag.
struct Heard {
  // One entry of under belongs to each drag event, in the same order, while downs keeps a copy of
  // the data of each press.
  std::vector<std::string> events;
  std::vector<std::vector<std::string>> under;
  std::vector<PointerEventData> downs;
};

// A 1080 x 1920 screen seen by an orthographic camera at z = -100 whose world units are screen
// pixels, origin at the centre: screen = world + (540, 960).
class Physics2DRaycasterTest : public ui_test::UiTest {
 protected:
  Physics2DRaycasterTest() {
    GameObject& eye = scene().CreateObject("Main Camera");
    eye.transform().SetPosition({0, 0, -100});
    camera = &eye.AddComponent<engine::Camera>();
    // The orthographic size is half the height seen, so 960 covers the 1920 pixels and makes one
    // world unit one pixel.
    camera->SetOrthographicSize(960);
    raycaster = &eye.AddComponent<engine::Physics2DRaycaster>();
  }

  GameObject& Balloon(const std::string& name, Vector3 at, float radius = 50) {
    GameObject& go = scene().CreateObject(name);
    go.transform().SetPosition(at);
    go.AddComponent<CircleCollider2D>().SetRadius(radius);
    return go;
  }

  Heard& Listen(GameObject& go) {
    // The handlers below keep a raw pointer to this record. Holding it by unique_ptr keeps its
    // address fixed when another Listen call makes the vector grow.
    auto& heard = heards.emplace_back(std::make_unique<Heard>());
    Heard* h = heard.get();
    auto& p = go.AddComponent<PointerEvents>();
    auto note = [h](const char* what) { return [h, what](PointerEventData&) { h->events.emplace_back(what); }; };
    p.onPointerDown().Add([h](PointerEventData& e) {
      h->events.emplace_back("down");
      h->downs.push_back(e);
    });
    p.onPointerUp().Add(note("up"));
    p.onPointerClick().Add(note("click"));
    p.onBeginDrag().Add(note("begin"));
    p.onEndDrag().Add(note("end"));
    // The names are copied out while the event is being handled, so the record does not depend on
    // the event's hit list or its objects afterwards.
    p.onDrag().Add([h](PointerEventData& e) {
      h->events.emplace_back("drag");
      std::vector<std::string> names;
      for (const auto& hit : e.raycastResults) names.push_back(hit.gameObject->name());
      h->under.push_back(names);
    });
    return *h;
  }

  std::vector<std::string> NamesUnder(Vector2 screen) {
    std::vector<std::string> names;
    for (const auto& hit : events().RaycastAll(screen)) names.push_back(hit.gameObject->name());
    return names;
  }

  engine::Camera* camera = nullptr;
  engine::Physics2DRaycaster* raycaster = nullptr;
  std::vector<std::unique_ptr<Heard>> heards;
};

TEST_F(Physics2DRaycasterTest, APressGoesToTheFrontMostColliderAndListsTheOthersBehindIt) {
  struct Case {
    const char* name;
    std::vector<float> depths;  // balloons B0, B1, ... at the same point, z as given
    std::vector<int> disabled;
    std::vector<std::string> expected;  // front first
  };
  // The camera is at z -100 looking towards +z, so depths 5, -10 and 0 are 105, 90 and 100 away
  // and come out as B1, B2, B0. An object at -150 is 50 behind the camera.
  const std::vector<Case> cases = {
      {"nearest to the camera first", {5, -10, 0}, {}, {"B1", "B2", "B0"}},
      {"equal depths keep creation order", {0, 0, -3}, {}, {"B2", "B0", "B1"}},
      {"a disabled collider is not hit", {5, -10, 0}, {1}, {"B2", "B0"}},
      {"behind the camera is not hit", {-150, 0}, {}, {"B1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GameObject*> balloons;
    for (std::size_t i = 0; i < c.depths.size(); ++i)
      balloons.push_back(&Balloon("B" + std::to_string(i), {100, 200, c.depths[i]}));
    for (int i : c.disabled) balloons[static_cast<std::size_t>(i)]->GetComponent<CircleCollider2D>()->SetEnabled(false);
    Heard& front = Listen(*scene().Find(c.expected.front()));
    EXPECT_EQ(NamesUnder(Screen({100, 200})), c.expected);
    // The tap is 20 units off the centre, well within the radius of 50, so a press need not hit
    // the middle.
    ASSERT_TRUE(events().Tap(Screen({120, 200})));
    EXPECT_EQ(front.events, (std::vector<std::string>{"down", "up", "click"}));
    // The next row uses the names B0, B1 and so on again, and Find looks them up by name, so these
    // objects must be gone at once and not at the end of a frame.
    for (GameObject* b : balloons) scene().DestroyImmediate(*b);
  }
}

TEST_F(Physics2DRaycasterTest, UiStaysInFrontAndMasksAndViewportsLimitWhatIsHit) {
  GameObject& grip = Balloon("Grip", {0, 0, 0});
  EXPECT_EQ(NamesUnder(Screen({0, 0})), (std::vector<std::string>{"Grip"}));
  Panel("Button", {0, 0}, {40, 40});
  EXPECT_EQ(NamesUnder(Screen({0, 0})), (std::vector<std::string>{"Button", "Grip"}));

  grip.SetLayer(engine::LayerMask::kIgnoreRaycastLayer);
  // The point (30, 0) is clear of the button but inside the balloon's radius of 50, so the answer
  // depends on the balloon alone.
  EXPECT_EQ(NamesUnder(Screen({30, 0})), (std::vector<std::string>{})) << "not on the event mask";
  raycaster->SetEventMask(engine::LayerMask::kAllLayers);
  EXPECT_EQ(NamesUnder(Screen({30, 0})), (std::vector<std::string>{"Grip"}));

  camera->SetRect({0, 0, 0.5f, 1});  // the camera draws the left half only
  // Half of the 1080 pixel width ends at x 540, which leaves pixel 700 outside the view.
  EXPECT_EQ(NamesUnder({700, 960}), (std::vector<std::string>{})) << "outside the camera's viewport";
  raycaster->SetEnabled(false);
  // The full view is restored, so the empty list below can be put down to the disabled raycaster
  // and not to the viewport.
  camera->SetRect({0, 0, 1, 1});
  EXPECT_EQ(NamesUnder(Screen({30, 0})), (std::vector<std::string>{})) << "the raycaster is off";
}

TEST_F(Physics2DRaycasterTest, AHandlerOnAnAncestorTakesThePress) {
  GameObject& grip = scene().CreateObject("Grip");
  Heard& heard = Listen(grip);
  // The collider is on the child and the handler on its parent, which has no collider of its own;
  // the press has to climb from one to the other.
  GameObject& img = Balloon("GripImg", {0, 0, 0});
  img.transform().SetParent(&grip.transform());
  ASSERT_TRUE(events().Tap(Screen({0, 0})));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"down", "up", "click"}));
}

// A dish dragged over a tray: the drag stays with the dish when the pointer leaves it, and once
// the dish lets pointers through, the list under the pointer shows what it is over.
TEST_F(Physics2DRaycasterTest, ADragKeepsItsObjectAndListsWhatLiesBeneathFrontFirst) {
  GameObject& dish = Balloon("Dish", {0, 0, -50}, 30);
  Balloon("Tray", {300, 0, 10}, 100);
  Balloon("Table", {300, 0, 20}, 400);
  Heard& heard = Listen(dish);
  auto* collider = dish.GetComponent<CircleCollider2D>();
  dish.GetComponent<PointerEvents>()->onBeginDrag().Add([&](PointerEventData&) { collider->SetEnabled(false); });

  // The first move both begins the drag and counts as a drag. At x 150 the pointer is 150 from the
  // centre of the tray, beyond its radius of 100, but within the table's 400. At x 300 it is over
  // both, and the tray at z 10 is nearer than the table at 20.
  events().PointerDown(3, Screen({0, 0}));
  events().PointerMove(3, Screen({150, 0}));
  events().PointerMove(3, Screen({300, 0}));
  events().PointerUp(3, Screen({300, 0}));

  // The dish goes on hearing events with its collider off and the pointer beyond its radius of 30.
  // The release gives up and then end, with no click.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "end"}));
  ASSERT_EQ(heard.under.size(), 2u);
  EXPECT_EQ(heard.under[0], (std::vector<std::string>{"Table"}));
  EXPECT_EQ(heard.under[1], (std::vector<std::string>{"Tray", "Table"}));
}

// Game code matches pointer events to touches by position, so a touch's pointer events must carry
// its very float position; the mouse makes pointer events of its own and adds no touch.
TEST_F(Physics2DRaycasterTest, PointerEventsOfTouchesCarryTheTouchPositionBitForBit) {
  GameObject& grip = Balloon("Grip", {0, 0, 0}, 200);
  Heard& heard = Listen(grip);
  engine::Input& input = engine::Input::Current();
  struct Case {
    int fingerId;
    Vector2 at;
  };
  // All three points lie within 200 of the balloon's centre at pixel (540, 960). Their fractions
  // would show a position that had been rounded or recomputed on its way.
  const std::vector<Case> cases = {{0, {540.1f, 960.3f}}, {7, {613.377f, 1003.0625f}}, {2, {400.000031f, 899.99994f}}};
  for (const Case& c : cases) {
    input.TouchDown(c.fingerId, c.at);
    Step();
    ASSERT_EQ(input.touchCount(), 1);
    const engine::Touch& touch = input.GetTouch(0);
    ASSERT_FALSE(heard.downs.empty());
    // This reference points into the vector of presses, so it must not be used after another press
    // is recorded.
    const PointerEventData& down = heard.downs.back();
    EXPECT_EQ(down.pointerId, touch.fingerId);
    // Comparing the bytes demands the very same float, where a comparison with a tolerance would
    // hide a change in the last bit.
    EXPECT_EQ(std::memcmp(&down.position, &touch.position, sizeof(Vector2)), 0);
    EXPECT_EQ(std::memcmp(&down.position, &c.at, sizeof(Vector2)), 0);
    input.TouchUp(c.fingerId, c.at);
    // The finished touch has to drop out of the input before the next row, which expects a touch
    // count of exactly 1.
    Step(2);
  }
  input.MouseDown(0, {540, 960});
  Step();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(heard.downs.back().pointerId, engine::ui::EventSystem::kMousePointerId);
}

}  // namespace
