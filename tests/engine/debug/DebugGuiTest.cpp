/*
 * Checks the debug overlay's drawing record, its simulated clicks, typing and on-screen keyboard,
 * and the stopwatch that runs on the device's clock. Drawing tests hand a lambda to an overlay
 * component, whose GUI pass runs it during Step; the commands it recorded are read afterwards.
 * Input is posted between frames and answered in the frame that follows, so the place of each Step
 * decides what a test sees.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/debug/DebugInput.h"
#include "engine/debug/GUI.h"
#include "engine/debug/Stopwatch.h"
#include "tests/testing/Testing.h"

namespace {

using engine::debug::DebugInput;
using engine::debug::GUI;
using engine::debug::GUIDrawCommand;
using engine::debug::Rect;

// Draws whatever the test asks for in its GUI pass.
struct Overlay : engine::Component {
  std::function<void()> draw;
  void OnGUI() override {
    // The component exists before its callback is assigned, and calling an empty std::function
    // would throw.
    if (draw) draw();
  }
};

class DebugGuiTest : public testing_support::DeviceTest {
 protected:
  Overlay& AddOverlay(std::function<void()> draw) {
    auto& overlay = scene().CreateObject("overlay").AddComponent<Overlay>();
    overlay.draw = std::move(draw);
    return overlay;
  }
};

TEST_F(DebugGuiTest, RecordsEachFrameFromACleanSheet) {
  int frame = 0;
  AddOverlay([&] {
    ++frame;
    GUI::Label(Rect(1, 2, 3, 4), "frame " + std::to_string(frame), GUI::skin().box);
    // Drawn in the first frame only, so a count of one after the second frame shows that earlier
    // commands were dropped.
    if (frame == 1) GUI::Label(Rect(0, 0, 1, 1), "only once");
  });
  Step();
  ASSERT_EQ(GUI::DrawnThisFrame().size(), 2u);
  EXPECT_EQ(GUI::DrawnThisFrame()[0].text, "frame 1");
  EXPECT_EQ(GUI::DrawnThisFrame()[0].rect, Rect(1, 2, 3, 4));
  EXPECT_EQ(GUI::DrawnThisFrame()[0].style.name, "box");
  EXPECT_EQ(GUI::DrawnThisFrame()[1].style.name, "label");
  Step();
  ASSERT_EQ(GUI::DrawnThisFrame().size(), 1u);
  EXPECT_EQ(GUI::DrawnThisFrame()[0].text, "frame 2");
}

TEST_F(DebugGuiTest, StylesAreSharedButEachFrameStartsWithTheDefaultSkin) {
  auto custom = std::make_shared<engine::debug::GUISkin>();
  custom->name = "custom";
  custom->box.fontSize = 12;
  std::string skinAtStart;
  AddOverlay([&] {
    skinAtStart = GUI::skin().name;
    GUI::skin().box.fontSize = 20;  // changes the default skin for good
    GUI::SetSkin(custom);
    GUI::Label(Rect(), "custom", GUI::skin().box);
    GUI::SetSkin(nullptr);
    GUI::Label(Rect(), "default", GUI::skin().box);
    // Leaves the custom skin selected at the end of the pass. The second frame still reads
    // "default" at its start, so the choice does not carry over.
    GUI::SetSkin(custom);
  });
  Step(2);
  EXPECT_EQ(skinAtStart, "default");
  const auto& drawn = GUI::DrawnThisFrame();
  ASSERT_EQ(drawn.size(), 2u);
  // The first label keeps size 12 although the skin was switched after it: a command holds the
  // style as it was when drawn.
  EXPECT_EQ(drawn[0].style.fontSize, 12);
  EXPECT_EQ(drawn[1].style.fontSize, 20);
}

TEST_F(DebugGuiTest, AButtonAnswersOnlyInTheFrameOfAClickInsideIt) {
  std::vector<bool> pressed;
  AddOverlay([&] { pressed.push_back(GUI::Button(Rect(10, 10, 100, 20), "SNAP")); });
  Step();
  DebugInput::Current().Click({50, 15});
  Step();
  Step();
  DebugInput::Current().Click({5, 15});  // outside
  // Both clicks fall into one frame, and the inside one is enough. The button spans x 10 to 110
  // and y 10 to 30, so this point lies just within its far corner.
  DebugInput::Current().Click({109.9f, 29.9f});
  Step();
  DebugInput::Current().Click({110, 15});  // the right edge is outside
  Step();
  EXPECT_EQ(pressed, (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(GUI::DrawnThisFrame().at(0).kind, GUIDrawCommand::Kind::Button);
}

TEST_F(DebugGuiTest, TypedTextBelongsToTheNextFrameOnlyAndTouchesStay) {
  auto& input = DebugInput::Current();
  input.Type("ab");
  input.Type("C");
  EXPECT_EQ(input.inputString(), "") << "not before its frame";
  input.SetTouches({{0, {1, 2}}, {1, {3, 4}}});
  Step();
  EXPECT_EQ(input.inputString(), "abC");
  EXPECT_TRUE(input.anyKey());
  Step();
  EXPECT_EQ(input.inputString(), "");
  EXPECT_FALSE(input.anyKey());
  EXPECT_EQ(input.touchCount(), 2);
  input.SetKeyHeld(true);
  EXPECT_TRUE(input.anyKey());
}

TEST_F(DebugGuiTest, TheKeyboardIsVisibleUntilSubmittedOrCancelled) {
  auto& input = DebugInput::Current();
  EXPECT_EQ(input.visibleKeyboard(), nullptr);
  auto keyboard = input.OpenKeyboard("", engine::debug::TouchScreenKeyboardType::Default, false, false, false);
  EXPECT_EQ(input.visibleKeyboard(), keyboard);
  keyboard->SetText("SIZE");
  keyboard->Submit();
  EXPECT_TRUE(keyboard->done());
  EXPECT_EQ(input.visibleKeyboard(), nullptr);
  auto second = input.OpenKeyboard("x", engine::debug::TouchScreenKeyboardType::Default, true, true, true);
  second->Cancel();
  EXPECT_FALSE(second->done());
  EXPECT_EQ(input.keyboardsOpened(), 2);
}

TEST_F(DebugGuiTest, StopwatchFollowsTheDeviceClock) {
  engine::Stopwatch watch = engine::Stopwatch::StartNew();
  Step(4);  // 4/32 s
  // 4 frames of 1/32 s are an eighth of a second, so an eighth of the ticks in one.
  EXPECT_EQ(watch.ElapsedTicks(), engine::Stopwatch::Frequency / 8);
  watch.Stop();
  Step(4);
  EXPECT_EQ(watch.ElapsedTicks(), engine::Stopwatch::Frequency / 8) << "stopped";
  watch.Start();
  Step(8);
  // Only running time counts: 4 frames before the stop and 8 after the new start make 12/32 s; the
  // 4 frames between are left out.
  EXPECT_DOUBLE_EQ(watch.ElapsedSeconds(), 0.375);
  watch.Restart();
  EXPECT_EQ(watch.ElapsedTicks(), 0);
  // Reset also stops the watch, so the frame after it adds nothing, whereas Restart keeps it
  // running from zero.
  watch.Reset();
  Step();
  EXPECT_FALSE(watch.isRunning());
  EXPECT_EQ(watch.ElapsedTicks(), 0);
}

}  // namespace
