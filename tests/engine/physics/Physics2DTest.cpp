/*
 * Checks when overlapping 2D colliders report an enter, in what order, and how their shapes are
 * worked out. Make builds an object with a collider and a ContactLog, tests change the objects,
 * and Step runs the physics that compares the overlaps with those known before and calls the
 * handlers. The handlers append to a log shared by the whole test, so its order shows the order of
 * the calls. The overlap arithmetic is also tested on plain Shape2D values without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "tests/testing/Testing.h"

namespace {

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::GameObject;
using engine::Physics2D;
using engine::Shape2D;
using engine::Vector2;
using engine::Vector3;

// Writes "self<-other" into a log the test owns, so that it outlives destroyed objects.
class ContactLog : public engine::Component, public engine::ITriggerEnter2DHandler {
 public:
  std::vector<std::string>* log = nullptr;
  // Optional reaction to a contact. It runs after the log entry is written because it may destroy
  // the other collider, whose name could then no longer be read.
  std::function<void(Collider2D&)> react;
  void OnTriggerEnter2D(Collider2D& other) override {
    log->push_back(name() + "<-" + other.name());
    if (react) react(other);
  }
};

class Physics2DTest : public testing_support::DeviceTest {
 protected:
  // Colliders are triggers unless told otherwise. The log pointer is set here, before any Step can
  // call the handler that writes through it.
  template <class C>
  C& Make(const std::string& name, Vector3 at, bool trigger = true) {
    GameObject& go = scene().CreateObject(name);
    go.transform().SetPosition(at);
    auto& collider = go.AddComponent<C>();
    collider.SetIsTrigger(trigger);
    go.AddComponent<ContactLog>().log = &log;
    return collider;
  }
  std::vector<std::string> log;
};

// A snowball (circle, radius 1) thrown through a target (box 2 x 2 at the origin): what the
// script does before each frame, and how many enters the target has heard after it.
TEST_F(Physics2DTest, EnterFiresOncePerOverlapStartAndAgainAfterASeparation) {
  // targetEnters is a running total since the start of the case, not the number heard in that one
  // frame.
  struct Frame {
    std::function<void(CircleCollider2D& ball, BoxCollider2D& target)> act;
    int targetEnters;
  };
  auto moveTo = [](float x) { return [x](CircleCollider2D& b, BoxCollider2D&) { b.transform().SetPosition({x, 0}); }; };
  auto none = [](CircleCollider2D&, BoxCollider2D&) {};
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  // The box's left edge is at x -1, so a ball of radius 1 touches it at x -2, and touching counts
  // as overlap. At -2.001 a gap of 0.001 ends the contact, and going back to -2 gives a second
  // enter. A ball at -3 reaches the edge once its radius is 2.
  const std::vector<Case> cases = {
      {"enter, stay, leave, enter again",
       {{none, 0}, {moveTo(-1.5f), 1}, {moveTo(0), 1}, {none, 1}, {moveTo(5), 1}, {moveTo(1), 2}, {none, 2}}},
      {"just touching edges meet", {{moveTo(-2), 1}, {moveTo(-2.001f), 1}, {moveTo(-2), 2}}},
      {"created overlapping: enter at the first step", {{moveTo(0), 1}}},
      {"disabled inside the overlap, enabled again",
       {{moveTo(0), 1},
        {[](CircleCollider2D& b, BoxCollider2D&) { b.SetEnabled(false); }, 1},
        {none, 1},
        {[](CircleCollider2D& b, BoxCollider2D&) { b.SetEnabled(true); }, 2},
        {none, 2}}},
      {"enabled while already overlapping",
       {{[](CircleCollider2D& b, BoxCollider2D& t) {
           // The target is switched off before the ball arrives, so the overlap begins unseen and
           // the enter comes only when the target is switched on.
           t.SetEnabled(false);
           b.transform().SetPosition({0, 0});
         },
         0},
        {none, 0},
        {[](CircleCollider2D&, BoxCollider2D& t) { t.SetEnabled(true); }, 1}}},
      {"off and on again between two steps",
       {{moveTo(0), 1},
        {[](CircleCollider2D& b, BoxCollider2D&) {
           // No step sees the collider off, yet the contact counts as new: switching off forgets
           // it at once and does not wait for the next step.
           b.SetEnabled(false);
           b.SetEnabled(true);
         },
         2}}},
      {"pooled (deactivated) and taken again inside the overlap",
       {{moveTo(0), 1},
        {[](CircleCollider2D&, BoxCollider2D& t) { t.gameObject().SetActive(false); }, 1},
        {[](CircleCollider2D&, BoxCollider2D& t) { t.gameObject().SetActive(true); }, 2}}},
      {"grown at run time until it reaches",
       {{moveTo(-3), 0}, {[](CircleCollider2D& b, BoxCollider2D&) { b.SetRadius(2); }, 1}}},
      {"placed at a point that is not a number: meets nothing", {{moveTo(std::nanf("")), 0}, {moveTo(0), 1}}},
      {"told to be destroyed: no longer counts",
       {{[](CircleCollider2D& b, BoxCollider2D&) {
           // The object is marked for destruction while overlapping and before the step, and that
           // alone keeps the enter from being reported.
           b.transform().SetPosition({0, 0});
           b.gameObject().scene().Destroy(b.gameObject());
         },
         0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene().Clear();
    log.clear();
    // Ten units away the ball is out of reach, so a case starts without contact until its own
    // action moves something.
    auto& ball = Make<CircleCollider2D>("Ball", {-10, 0});
    ball.SetRadius(1);
    auto& target = Make<BoxCollider2D>("Target", {0, 0});
    target.SetSize({2, 2});
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      c.frames[f].act(ball, target);
      Step();
      const auto heard = static_cast<int>(std::count(log.begin(), log.end(), "Target<-Ball"));
      EXPECT_EQ(heard, c.frames[f].targetEnters) << "after frame " << f;
      // Each enter is logged by both objects, so the two counts must agree after every frame, not
      // just at the end.
      EXPECT_EQ(std::count(log.begin(), log.end(), "Ball<-Target"), heard) << "both sides hear each enter";
    }
  }
}

TEST_F(Physics2DTest, OnlyPairsWithATriggerOnLayersThatMeetReport) {
  struct Case {
    const char* name;
    bool triggerA, triggerB;
    int layerA, layerB;
    std::vector<std::pair<int, int>> ignored;
    bool reports;
  };
  // One trigger in the pair is enough. An ignored pair of layers works in both directions, and a
  // layer number outside the range is refused contact instead of being wrapped into it.
  const std::vector<Case> cases = {
      {"two triggers", true, true, 0, 0, {}, true},
      {"one trigger", false, true, 0, 0, {}, true},
      {"no trigger", false, false, 0, 0, {}, false},
      {"ignored layers", true, true, 8, 9, {{8, 9}}, false},
      {"the matrix is symmetric", true, true, 9, 8, {{8, 9}}, false},
      {"other layers still meet", true, true, 8, 10, {{8, 9}}, true},
      {"a layer may ignore itself", true, true, 8, 8, {{8, 8}}, false},
      {"a layer outside 0..31 meets nothing", true, true, 40, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene().Clear();
    log.clear();
    Physics2D& physics = Physics2D::Current();
    // The ignore settings belong to the physics and are not cleared with the scene, so each case
    // first makes all layers meet again.
    for (int a = 0; a < engine::LayerMask::kLayerCount; ++a)
      for (int b = 0; b < engine::LayerMask::kLayerCount; ++b) physics.IgnoreLayerCollision(a, b, false);
    for (auto [a, b] : c.ignored) physics.IgnoreLayerCollision(a, b);
    // The circles overlap at their default radius in every case, so the outcome rests on the
    // trigger flags and layers alone.
    auto& a = Make<CircleCollider2D>("A", {0, 0}, c.triggerA);
    auto& b = Make<CircleCollider2D>("B", {0.5f, 0}, c.triggerB);
    a.gameObject().SetLayer(c.layerA);
    b.gameObject().SetLayer(c.layerB);
    Step();
    EXPECT_EQ(!log.empty(), c.reports);
    // The direct query follows the same trigger and layer rules as the events, not just the
    // geometry.
    EXPECT_EQ(physics.AreTouching(a, b), c.reports);
  }
  Physics2D::Current().IgnoreLayerCollision(3, 32);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "layers run from 0 to 31"), 1u);
}

TEST_F(Physics2DTest, NewContactsAreReportedPairByPairInCreationOrder) {
  Make<CircleCollider2D>("A", {0, 0});
  Make<CircleCollider2D>("B", {0.2f, 0});
  Make<CircleCollider2D>("C", {-0.2f, 0});
  Step();
  // All three overlap each other, B and C being 0.4 apart. Pairs run A-B, A-C, B-C by creation,
  // and within a pair the older object hears first.
  EXPECT_EQ(log, (std::vector<std::string>{"A<-B", "B<-A", "A<-C", "C<-A", "B<-C", "C<-B"}));
}

TEST_F(Physics2DTest, AHandlerMayDisableOrDestroyWhatItTouches) {
  auto& hero = Make<CircleCollider2D>("Hero", {0, 0});
  Make<CircleCollider2D>("Candy", {0.5f, 0});
  Make<CircleCollider2D>("Ghost", {-0.5f, 0});
  // The hero eats the candy at once and the ghost goes harmless: neither reports afterwards.
  hero.GetComponent<ContactLog>()->react = [this](Collider2D& other) {
    if (other.name() == "Candy") {
      // The other collider no longer exists after this call, so nothing in the handler may use it
      // again.
      scene().DestroyImmediate(other.gameObject());
    } else if (other.name() == "Ghost") {
      other.SetEnabled(false);
    }
  };
  Step();
  // The hero is the older of each pair and hears first. What it then destroys or disables misses
  // its own half of the pair, although both contacts were found in the same step.
  EXPECT_EQ(log, (std::vector<std::string>{"Hero<-Candy", "Hero<-Ghost"}));
  Step(3);
  EXPECT_EQ(log.size(), 2u);
}

TEST(Shape2DTest, OverlapOfCirclesAndTurnedBoxes) {
  auto circle = [](Vector2 c, float r) {
    Shape2D s;
    s.center = c;
    s.radius = r;
    return s;
  };
  // Takes half extents, not full sizes, and the direction of the box's own x axis as a unit
  // vector.
  auto box = [](Vector2 c, Vector2 half, Vector2 axis = {1, 0}) {
    Shape2D s;
    s.kind = Shape2D::Kind::Box;
    s.center = c;
    s.halfExtents = half;
    s.axisX = axis;
    return s;
  };
  const float d = std::sqrt(0.5f);  // a 45 degree turn
  struct Case {
    const char* name;
    Shape2D a, b;
    bool overlap;
  };
  // In the corner row the circle's centre is 0.6 away on each axis, or about 0.849 in a straight
  // line, more than its radius of 0.8. The last row overlaps on both x and y, since 2.1 - 1.414 is
  // less than 1. Only the diagonal separates it: the centres are about 2.97 apart, and the boxes
  // reach 1.414 and 1 along it.
  const std::vector<Case> cases = {
      {"circles apart", circle({0, 0}, 1), circle({2.5f, 0}, 1), false},
      {"circles touching", circle({0, 0}, 1), circle({2, 0}, 1), true},
      {"circle beside a box edge", circle({2.5f, 0}, 1), box({0, 0}, {1, 1}), false},
      {"circle on a box edge", circle({1.5f, 0}, 0.6f), box({0, 0}, {1, 1}), true},
      {"circle near a box corner, outside", circle({1.6f, 1.6f}, 0.8f), box({0, 0}, {1, 1}), false},
      {"circle inside a box", circle({0.2f, 0.1f}, 0.1f), box({0, 0}, {1, 1}), true},
      {"boxes side by side", box({0, 0}, {1, 1}), box({2.1f, 0}, {1, 1}), false},
      {"boxes overlapping", box({0, 0}, {1, 1}), box({1.9f, 1.9f}, {1, 1}), true},
      // The turned box reaches sqrt(2) along x but only along its diagonal.
      {"turned box reaching past a corner", box({0, 0}, {1, 1}), box({2.3f, 0}, {1, 1}, {d, d}), true},
      {"turned box short of a corner", box({0, 0}, {1, 1}), box({2.1f, 2.1f}, {1, 1}, {d, d}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlap) << c.name;
    // The order of the arguments must not matter, which also covers box against circle as well as
    // circle against box.
    EXPECT_EQ(c.b.Overlaps(c.a), c.overlap) << c.name << " (reversed)";
  }
}

TEST_F(Physics2DTest, ShapesFollowTheObjectsPlacementScaleAndOffset) {
  auto& ball = Make<CircleCollider2D>("Ball", {10, 20, 5});
  ball.SetRadius(2);
  ball.SetOffset({1, 0});
  ball.transform().SetLocalScale({-3, 1.5f, 1});  // mirrored: the absolute value applies
  const Shape2D round = ball.WorldShape();
  // The offset keeps the sign of the scale while the radius does not: the centre is 10 + 1 * -3 =
  // 7 and the radius 2 * 3 = 6. Depth plays no part.
  EXPECT_EQ(round.center, (Vector2{7, 20}));
  EXPECT_FLOAT_EQ(round.radius, 6) << "the larger scale keeps it round";

  auto& ghost = Make<BoxCollider2D>("Ghost", {0, 0});
  ghost.SetSize({4, 2});
  EXPECT_FLOAT_EQ(ghost.width(), 4);
  ghost.transform().SetLocalScale({-0.5f, 2, 1});
  ghost.transform().SetRotation(engine::Quaternion::Euler(0, 0, 90));
  const Shape2D turned = ghost.WorldShape();
  // Half of 4 by 2 is 2 by 1; scaled by 0.5 and 2 it becomes 1 by 2, measured along the box's own
  // axes before the turn.
  EXPECT_EQ(turned.halfExtents, (Vector2{1, 2}));
  EXPECT_NEAR(turned.axisX.x, 0, 1e-6);
  EXPECT_NEAR(turned.axisX.y, 1, 1e-6);
  // After the quarter turn the box spans 2 either way in x and 1 in y. Without the turn both
  // answers would be the other way round, so the two points together prove that the rotation is
  // applied.
  EXPECT_TRUE(ghost.OverlapPoint({1.9f, 0.9f})) << "turned, the long side runs along x";
  EXPECT_FALSE(ghost.OverlapPoint({0.5f, 1.5f}));
}

}  // namespace
