/*
 * Checks curves laid through scene nodes, from the hierarchy to sampled positions and rotations.
 * The fixture puts an interpolator and a controller on one object, with a child root for the
 * nodes; Init collects the nodes below that root and, unless AutoStart is off, sets the
 * interpolator running through them. Results are read at both ends: the interpolator's node list
 * and state, and the controller's position at a time. The later tests drive an interpolator alone
 * in their own simulation, where points go in between a reset and a start.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/testing/Testing.h"
#include "toolkit/mesh/SplineController.h"
#include "toolkit/mesh/SplineInterpolator.h"

namespace {

using engine::Vector2;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5) << what;
}

// Compares the whole message, not just the type. Classes derived from std::logic_error are
// accepted too; an exception of another type leaves the helper and fails the test.
template <class F>
void ExpectLogicError(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "expected: " << message;
  } catch (const std::logic_error& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

class SplineControllerTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    auto& go = scene().CreateObject("spline");
    interp = &go.AddComponent<SplineInterpolator>();
    controller = &go.AddComponent<SplineController>();
    // The root hangs below the spline object and holds the nodes, so hiding it does not deactivate
    // the two components.
    root = &scene().CreateObject("nodes", &go.transform());
    controller->SplineRoot = root;
  }
  // The position is local to the parent, which is the root unless another transform is given.
  engine::GameObject& AddNode(const std::string& name, Vector3 position, engine::Transform* parent = nullptr) {
    auto& node = scene().CreateObject(name, parent != nullptr ? parent : &root->transform());
    node.transform().SetLocalPosition(position);
    return node;
  }
  // The unit square's corners, named so that their order is the name order.
  void AddSquare() {
    AddNode("c0", {0, 0, 0});
    AddNode("c1", {1, 0, 0});
    AddNode("c2", {1, 1, 0});
    AddNode("c3", {0, 1, 0});
  }
  std::vector<float> Times() const {
    std::vector<float> times;
    for (const auto& node : interp->nodes()) times.push_back(node.Time);
    return times;
  }

  SplineInterpolator* interp = nullptr;
  SplineController* controller = nullptr;
  engine::GameObject* root = nullptr;
};

TEST_F(SplineControllerTest, AClosedSquareRunsThroughEveryCornerAndBack) {
  // Closing the loop makes four segments out of four corners, so a Duration of 1 gives steps of 1
  // / 4.
  AddSquare();
  controller->Duration = 1;
  controller->Init();
  EXPECT_EQ(interp->state(), "Once");
  EXPECT_EQ(interp->endPointsMode(), eEndPointsMode::AUTOCLOSED);
  // An extra shaping node at each end, and the joining copy of the first corner at 1.
  EXPECT_EQ(Times(), (std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f, 1, 1}));
  // The shaping nodes are the neighbours met when going round the loop: the last corner before the
  // first, and the second corner after the joining copy.
  ExpectNear(interp->nodes().front().Point, {0, 1, 0}, "front shaping node");
  ExpectNear(interp->nodes().back().Point, {1, 0, 0}, "back shaping node");

  const Vector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    ExpectNear(controller->GetPositionAtTime(0.25f * i), corners[i], "corner " + std::to_string(i));
  // Halfway along a Catmull-Rom segment the point is (-p0 + 9p1 + 9p2 - p3) / 16. With c3, c0, c1,
  // c2 that gives x = (9 - 1) / 16 = 0.5 and y = (-1 - 1) / 16 = -0.125.
  ExpectNear(controller->GetPositionAtTime(0.125f), {0.5f, -0.125f, 0}, "bulges out between corners");
  for (float t : {1.0f, 1.5f, 100.0f}) ExpectNear(controller->GetPositionAtTime(t), corners[0], "end of the loop");
  EXPECT_FALSE(root->activeSelf()) << "HideOnExecute";
}

TEST_F(SplineControllerTest, AnOpenCurveEndsOnItsLastNode) {
  AddSquare();
  controller->Duration = 1;
  controller->AutoClose = false;
  controller->Init();
  EXPECT_EQ(interp->endPointsMode(), eEndPointsMode::AUTO);
  // Without the joining copy only three segments share the Duration, so the inner nodes sit at
  // thirds; the shaping nodes repeat the end times.
  const std::vector<float> expected{0, 0, 1.0f / 3, 2.0f / 3, 1, 1};
  // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
  // size.
  ASSERT_EQ(Times().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(Times()[i], expected[i], 1e-6);
  ExpectNear(controller->GetPositionAtTime(2.0f / 3), {1, 1, 0});
  ExpectNear(controller->GetPositionAtTime(1), {0, 1, 0});
  ExpectNear(controller->GetPositionAtTime(7), {0, 1, 0});
}

TEST_F(SplineControllerTest, NodesAreTakenByNameThenInHierarchyOrder) {
  // The x values identify the nodes in the result. "a" comes before "A", which plain character
  // codes would reverse, and the two nodes called "same" keep the order in which they were added.
  auto& b = AddNode("b", {2, 0, 0});
  AddNode("a", {1, 0, 0}, &b.transform());  // nested: still a node
  AddNode("same", {5, 0, 0});
  AddNode("same", {6, 0, 0});
  AddNode("A", {0.5f, 0, 0});
  // An inactive node is left out, so 9 must not turn up among the x values.
  AddNode("hidden", {9, 9, 9}).SetActive(false);
  const auto nodes = controller->GetTransforms();
  ASSERT_TRUE(nodes.has_value());
  std::vector<float> xs;
  for (const auto& node : *nodes) xs.push_back(node->transform().localPosition().x);
  EXPECT_EQ(xs, (std::vector<float>{1, 0.5f, 2, 5, 6}));

  // With no root the result is an empty optional rather than an empty list, and Init then leaves
  // the interpolator unstarted.
  controller->SplineRoot.Reset();
  EXPECT_FALSE(controller->GetTransforms().has_value());
  controller->Init();
  EXPECT_TRUE(controller->transforms().empty());
  EXPECT_EQ(interp->state(), "Reset") << "nothing to start";
}

TEST_F(SplineControllerTest, FollowSplineRestartsFromTheNodesFoundByInit) {
  AddSquare();
  // With AutoStart off, Init still gathers the nodes but leaves the start to FollowSpline.
  controller->AutoStart = false;
  controller->Init();
  EXPECT_EQ(interp->state(), "Reset");
  ASSERT_EQ(controller->transforms().size(), 4u);
  controller->FollowSpline();
  EXPECT_EQ(interp->state(), "Once");
  // Empties the interpolator only. The controller keeps its transforms, which is what lets the
  // next FollowSpline fill it again.
  controller->Reset();
  EXPECT_EQ(interp->state(), "Reset");
  EXPECT_TRUE(interp->nodes().empty());
  controller->FollowSpline();
  EXPECT_EQ(interp->state(), "Once") << "the setup resets first, so it can run again";
}

TEST_F(SplineControllerTest, WithoutAnInterpolatorThePositionIsZero) {
  // This object has neither an interpolator nor a SplineRoot, so Init has to cope with both being
  // absent.
  auto& bare = scene().CreateObject("bare").AddComponent<SplineController>();
  EXPECT_EQ(bare.GetPositionAtTime(0.5f), Vector3{});
  bare.Init();
  EXPECT_EQ(bare.GetPositionAtTime(0.5f), Vector3{});
}

TEST_F(SplineControllerTest, TangentModeLooksAtTheNextNode) {
  // In the ground plane, so that no direction is the nodes' up.
  AddNode("c0", {0, 0, 0});
  AddNode("c1", {1, 0, 0});
  AddNode("c2", {1, 0, 1});
  AddNode("c3", {0, 0, 1});
  controller->OrientationMode = eOrientationMode::TANGENT;
  controller->Init();
  const auto& nodes = interp->nodes();
  // Node c0 (index 1 after the front shaping node) looks along +x towards c1.
  ExpectNear(nodes[1].Rot * Vector3::Forward(), {1, 0, 0});
  // Index 3 is c2 at (1, 0, 1); its successor c3 at (0, 0, 1) lies along -x.
  ExpectNear(nodes[3].Rot * Vector3::Forward(), {-1, 0, 0});
  ExpectNear(nodes[4].Rot * Vector3::Forward(), {0, 0, -1}, "the last corner looks back at the first");
}

TEST(SplineInterpolatorTest, MisuseRaisesItsMessages) {
  engine::Simulation sim;
  engine::ContextScope scope(sim.device(0));
  auto& interp = sim.device(0).scene().CreateObject("i").AddComponent<SplineInterpolator>();
  EXPECT_EQ(interp.state(), "Reset") << "reset when it wakes";
  // The start fails for lack of points, yet the state has already become "Loop". The calls below
  // depend on that: they are refused because the interpolator counts as started.
  ExpectLogicError([&] { interp.StartInterpolation(nullptr, false, eWrapMode::LOOP); }, "Invalid number of points");
  EXPECT_EQ(interp.state(), "Loop");
  ExpectLogicError([&] { interp.AddPoint({}, {}, 0, {0, 1}); }, "Cannot add points after start");
  ExpectLogicError([&] { interp.SetExplicitMode(); }, "Cannot change mode after start");
  ExpectLogicError([&] { interp.SetAutoCloseMode(1); }, "Cannot change mode after start");
  ExpectLogicError([&] { interp.StartInterpolation(nullptr, false, eWrapMode::ONCE); },
                   "First reset, add points and then call here");

  // Reset makes the interpolator accept points and mode changes again. Three points are too few in
  // explicit mode, whereas two are enough in the default mode used by the next test.
  interp.Reset();
  interp.SetExplicitMode();
  for (int i = 0; i < 3; ++i) interp.AddPoint({static_cast<float>(i), 0, 0}, {}, static_cast<float>(i), {0, 1});
  ExpectLogicError([&] { interp.StartInterpolation(nullptr, false, eWrapMode::ONCE); }, "Invalid number of points");
  interp.Reset();
  ExpectLogicError([&] { interp.SetAutoCloseMode(1); }, "Invalid number of points");
  // Empties the scene while the context scope is still in place; locals go in reverse order, so
  // the scope would end before the simulation.
  sim.device(0).scene().Clear();
}

TEST(SplineInterpolatorTest, SamplesTheCatmullRomCurveAtKnownTimes) {
  engine::Simulation sim;
  engine::ContextScope scope(sim.device(0));
  auto& interp = sim.device(0).scene().CreateObject("i").AddComponent<SplineInterpolator>();
  struct Case {
    Vector2 ease;
    float t;
    float x;
  } cases[] = {
      // Repeated ends give x(u) = -u^3 + 1.5u^2 + 0.5u.
      {{0, 1}, 0, 0},
      {{0, 1}, 0.25f, 0.203125f},
      {{0, 1}, 0.5f, 0.5f},
      {{0, 1}, 0.999f, 0.9994985f},
      {{0, 1}, 1, 1},
      // Easing in over the first half: u = 0.25 becomes 0.1139309.
      {{0.5f, 1}, 0.25f, 0.0749570f},
  };
  for (const Case& c : cases) {
    // Needed on each pass, since points cannot be added once the previous case has started.
    interp.Reset();
    interp.AddPoint({0, 0, 0}, {}, 0, c.ease);
    interp.AddPoint({1, 0, 0}, {}, 1, c.ease);
    interp.StartInterpolation(nullptr, false, eWrapMode::ONCE);
    EXPECT_NEAR(interp.GetHermiteAtTime(c.t).x, c.x, 1e-5) << "t = " << c.t;
  }
  EXPECT_THROW(interp.GetHermiteAtTime(-0.5f), std::out_of_range) << "before the curve";
  // A Catmull-Rom segment needs a node before its start, and index 0 has none; the first usable
  // segment begins at index 1.
  EXPECT_THROW(interp.GetHermiteInternal(0, 0.5f), std::out_of_range);
  sim.device(0).scene().Clear();
}

TEST(SplineInterpolatorTest, RotationsTakeTheShortWayAndSquadHitsTheNodes) {
  engine::Simulation sim;
  engine::ContextScope scope(sim.device(0));
  auto& interp = sim.device(0).scene().CreateObject("i").AddComponent<SplineInterpolator>();
  const engine::Quaternion q0 = engine::Quaternion::Euler(0, 0, 0);
  const engine::Quaternion q1 = engine::Quaternion::Euler(0, 90, 0);
  // Negating the four components leaves the rotation the same but makes the dot product with q0
  // negative, about -0.707, so blending would go the long way round.
  const engine::Quaternion flipped{-q1.x, -q1.y, -q1.z, -q1.w};
  interp.AddPoint({0, 0, 0}, q0, 0, {0, 1});
  interp.AddPoint({1, 0, 0}, flipped, 1, {0, 1});
  interp.StartInterpolation(nullptr, true, eWrapMode::ONCE);
  // Index 0 is the front shaping node, so the second added point is at index 2.
  EXPECT_NEAR(interp.nodes()[2].Rot.w, q1.w, 1e-6) << "negated back to the short way";
  for (float t : {0.0f, 1.0f}) {
    const engine::Quaternion q = interp.GetSquad(1, t);
    const engine::Quaternion expected = t == 0 ? q0 : q1;
    // A dot product of 1 or -1 means the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w), 1, 1e-5);
  }
  sim.device(0).scene().Clear();
}

}  // namespace
