#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/input/Input.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

class InputTest : public testing_support::DeviceTest {
 protected:
  Input& input = Input::Current();
};

TEST_F(InputTest, TouchesGoThroughTheirPhasesOneFrameAtATime) {
  input.TouchDown(7, {100, 200});
  input.TouchDown(2, {500, 500});
  EXPECT_EQ(input.touchCount(), 0) << "nothing changes between frames";
  struct Frame {
    std::function<void()> report;
    std::vector<TouchPhase> phases;  // finger 7, then finger 2
  };
  const std::vector<Frame> frames = {
      {[] {}, {TouchPhase::Began, TouchPhase::Began}},
      {[&] {
         input.TouchMove(7, {110, 200});
         input.TouchMove(7, {130, 190});
       },
       {TouchPhase::Moved, TouchPhase::Stationary}},
      {[&] {
         input.TouchUp(7, {130, 190});
         input.TouchCancel(2);
       },
       {TouchPhase::Ended, TouchPhase::Canceled}},
      {[] {}, {}},
  };
  for (std::size_t f = 0; f < frames.size(); ++f) {
    frames[f].report();
    Step();
    ASSERT_EQ(input.touchCount(), static_cast<int>(frames[f].phases.size())) << "frame " << f;
    for (std::size_t i = 0; i < frames[f].phases.size(); ++i)
      EXPECT_EQ(input.GetTouch(static_cast<int>(i)).phase, frames[f].phases[i]) << "frame " << f;
    if (f == 1) {
      EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{30, -10})) << "two moves in a frame add up";
    }
  }
  EXPECT_EQ(input.GetTouch(5).fingerId, -1);
}

TEST_F(InputTest, APressAndReleaseReportedTogetherTakeTwoFrames) {
  input.TouchDown(0, {10, 10});
  input.TouchUp(0, {10, 10});
  input.TouchDown(0, {20, 20});
  const std::vector<TouchPhase> expected = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began};
  for (const TouchPhase phase : expected) {
    Step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, phase);
  }
}

TEST_F(InputTest, TheFirstFingerActsAsTheMouseAndAnyKeyCountsIt) {
  input.TouchDown(4, {300, 400});
  Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_EQ(input.mousePosition(), (Vector2{300, 400}));
  EXPECT_TRUE(input.anyKey());
  EXPECT_FALSE(input.realMouseHeld(0)) << "a touch is no real mouse";
  Step();
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.anyKey()) << "held while the finger stays";
  input.TouchUp(4, {300, 400});
  Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  Step();
  EXPECT_FALSE(input.anyKey());
  input.SetSimulateMouseWithTouches(false);
  input.TouchDown(1, {1, 1});
  Step();
  EXPECT_FALSE(input.GetMouseButton(0));
}

TEST_F(InputTest, KeysAndTextBelongToTheFrameAfterTheyCame) {
  input.KeyDown(KeyCode::Space);
  input.TypeText("ab");
  input.TypeText("c");
  Step();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.anyKeyDown());
  EXPECT_EQ(input.inputString(), "abc");
  Step();
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Space));
  EXPECT_EQ(input.inputString(), "");
  input.KeyUp(KeyCode::Space);
  input.MouseDown(7, {0, 0});  // no such button: ignored
  Step();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.anyKey());
}

}  // namespace
