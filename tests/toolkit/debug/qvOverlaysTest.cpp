/*
 * Steps a simulated device frame by frame and checks what two on-screen overlays compute and hand
 * to the GUI. Each test adds an overlay component to the scene, steps the simulation, then reads
 * the component's values and the draw calls recorded for the frame. Time comes from the
 * simulation's clock and the screen size is set by hand, so the expected numbers can be worked out
 * exactly.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/Simulation.h"
#include "engine/debug/GUI.h"
#include "tests/testing/Testing.h"
#include "toolkit/debug/qvFPS.h"
#include "toolkit/debug/qvShowSize.h"

namespace {

using engine::debug::GUI;
using engine::debug::Rect;

// One device stepped at a steady 60 frames per second.
class qvFPSTest : public ::testing::Test {
 protected:
  qvFPSTest() : m_scope(m_sim.device(0)) {}
  ~qvFPSTest() override { m_sim.device(0).scene().Clear(); }
  engine::Scene& scene() { return m_sim.device(0).scene(); }
  engine::Simulation m_sim{1, 1.0 / 60};
  // Declared after m_sim because members are built in declaration order and the scope needs an
  // existing device.
  engine::ContextScope m_scope;
};

TEST_F(qvFPSTest, TheAverageStartsFromZerosAndTheTextRefreshesEverySecond) {
  auto& fps = scene().CreateObject("root").AddComponent<qvFPS>();
  m_sim.Step();  // starts, and measures nothing yet
  EXPECT_EQ(fps.fps, 0);
  EXPECT_EQ(fps.minFps, std::numeric_limits<float>::max());
  EXPECT_EQ(fps.textToShow(), "i0.00 - a0.00");
  // Twenty-five rates of 60 average to 30 when the other half of a 50-slot ring is still zero: 25
  // * 60 / 50.
  m_sim.Steps(25);
  EXPECT_NEAR(fps.fps, 60, 0.01);
  EXPECT_NEAR(fps.smoothFps, 30, 0.01);
  EXPECT_EQ(fps.textToShow(), "i0.00 - a0.00") << "not a second yet";
  m_sim.Steps(50);
  EXPECT_NEAR(fps.smoothFps, 60, 0.01) << "a full ring";
  EXPECT_EQ(fps.textToShow(), "i60.00 - a60.00");
  EXPECT_NEAR(fps.minFps, 60, 0.01);
  EXPECT_NEAR(fps.maxFps, 60, 0.01);
  // Clearing puts the maximum at the lowest float, so the next measured rate replaces it.
  fps.ClearStats();
  EXPECT_EQ(fps.maxFps, -std::numeric_limits<float>::max());

  const auto& drawn = GUI::DrawnThisFrame();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].rect, Rect(5, 5, 100, 20));
  EXPECT_EQ(drawn[0].style.name, "box");
  EXPECT_EQ(drawn[0].text, fps.textToShow());
}

TEST_F(qvFPSTest, ASlowFrameShowsInTheInstantRateAndTheMinimum) {
  auto& fps = scene().CreateObject("root").AddComponent<qvFPS>();
  auto skin = std::make_shared<engine::debug::GUISkin>();
  skin->box.fontSize = 33;
  fps.SetSkin(skin);
  // The first step measures nothing; the other two supply the 60 that remains the maximum.
  m_sim.Steps(3);
  m_sim.clock().Advance(0.1 - 1.0 / 60);  // this frame takes 0.1 s
  m_sim.Step();
  EXPECT_NEAR(fps.fps, 10, 0.01);
  EXPECT_NEAR(fps.minFps, 10, 0.01);
  EXPECT_NEAR(fps.maxFps, 60, 0.01);
  EXPECT_EQ(GUI::DrawnThisFrame().at(0).style.fontSize, 33) << "drawn with its own skin";
}

class qvShowSizeTest : public testing_support::DeviceTest {};

TEST_F(qvShowSizeTest, ShowsTheScreenSizeInFontTwentyOfTheBoxStyleBeforeItsSkin) {
  device().application().SetScreenSize(720, 1280);
  auto& size = scene().CreateObject("root").AddComponent<qvShowSize>();
  EXPECT_EQ(size.rect(), Rect(60, 5, 600, 30)) << "placed from the width at creation";
  auto skin = std::make_shared<engine::debug::GUISkin>();
  skin->box.fontSize = 8;
  size.SetSkin(skin);
  // The text follows the new size, but the rectangle stays where the 720-wide screen put it, with
  // 60 free on either side.
  device().application().SetScreenSize(1080, 1920);
  Step();
  const auto& drawn = GUI::DrawnThisFrame();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Screen size = 1080x1920");
  EXPECT_EQ(drawn[0].rect, Rect(60, 5, 600, 30));
  EXPECT_EQ(drawn[0].style.fontSize, 20);
  EXPECT_EQ(skin->box.fontSize, 8) << "its own skin is untouched";
}

}  // namespace
