/*
 * Draws the versus intro in an offscreen SDL window and reads the pixels back, to check that the
 * layout's places are really painted. The fixture opens the display and builds the canvas; the
 * test shows the HUD, steps, captures the window, turns UI objects into window rectangles with
 * WindowRect and counts bright pixels in them with LitIn. The same capture must be dark above and
 * below the device's band.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/display/SdlDisplay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "flow/FlowContent.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/VsHud.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Color;
using engine::display::SdlDisplay;

// Narrower than 9:16: the device's screen is the 540x960 band from y 120 to 1080.
constexpr int kWidth = 540, kHeight = 1200, kBandTop = 120, kBandBottom = 1080;

// Alpha is ignored, and the small threshold lets nearly black pixels count as dark.
bool Lit(Color c) { return c.r + c.g + c.b > 0.05f; }

// The versus intro as the flow shows it, drawn in a window of SDL's offscreen driver.
class VsHudOnDisplayTest : public testing_support::DeviceTest {
 protected:
  VsHudOnDisplayTest() {
    m_display = SdlDisplay::OpenOffscreen(device(), kWidth, kHeight, m_why);
    RegisterFlowContent(device().catalogue());
    m_hud = &HudManager::BuildCanvas(scene());
  }
  // The opening is checked here because a fatal assertion in the constructor would not keep the
  // test body from running.
  void SetUp() override { ASSERT_TRUE(m_display) << "the display did not open: " << m_why; }
  // The scene's objects go first, while the display they were drawn on still exists.
  void TearDown() override {
    scene().Clear();
    m_display.reset();
  }

  // The window rectangle of a UI object: left, top, right, bottom.
  std::array<int, 4> WindowRect(const engine::GameObject& object) const {
    const auto corners = object.GetComponent<engine::ui::RectTransform>()->GetWorldCorners();
    const auto* canvas = m_hud->GetComponent<engine::ui::Canvas>();
    const engine::Vector2 low = canvas->WorldToScreenPoint(corners[0]);
    const engine::Vector2 high = canvas->WorldToScreenPoint(corners[2]);
    // Screen y counts up from the band's bottom, window y down from the window's top: y 0 becomes
    // 1080 and y 960 becomes 120. x needs no shift, as the band is as wide as the window.
    return {static_cast<int>(low.x), kBandBottom - static_cast<int>(high.y), static_cast<int>(high.x),
            kBandBottom - static_cast<int>(low.y)};
  }
  int LitIn(const SdlDisplay::Pixels& pixels, std::array<int, 4> r) const {
    int n = 0;
    // Clamped to the window, so a rectangle that sticks out reads no pixel outside it. Right and
    // bottom edges are exclusive.
    for (int y = std::max(r[1], 0); y < std::min(r[3], kHeight); ++y)
      for (int x = std::max(r[0], 0); x < std::min(r[2], kWidth); ++x) n += Lit(pixels.At(x, y)) ? 1 : 0;
    return n;
  }

  std::string m_why;
  std::unique_ptr<SdlDisplay> m_display;
  HudManager* m_hud = nullptr;
};

TEST_F(VsHudOnDisplayTest, TheRoundTitleAndBothPlayersPanelsAreDrawnWhereTheLayoutPutsThem) {
  m_hud->ShowHud(GameHudType::vs);
  VsHud* vs = m_hud->GetHud<VsHud>(GameHudType::vs);
  ASSERT_NE(vs, nullptr);
  vs->SetRoundValue(2);
  Step(2);
  const SdlDisplay::Pixels pixels = m_display->Capture();

  const engine::GameObject& title = vs->roundTxt()->gameObject();
  EXPECT_GT(LitIn(pixels, WindowRect(title)), 50) << "the title's glyphs";
  for (const char* sPanel : {"LocalPlayer", "Opponent"}) {
    const engine::Transform* panel = vs->gameObject().transform().Find(sPanel);
    ASSERT_NE(panel, nullptr) << sPanel;
    const auto r = WindowRect(panel->gameObject());
    // More than a tenth of the area must be lit: a 200x100 panel would need over 2000 pixels.
    EXPECT_GT(LitIn(pixels, r), (r[2] - r[0]) * (r[3] - r[1]) / 10) << sPanel << " is drawn inside its place";
  }
  // The two panels stand side by side, each on its half of the band.
  const auto local = WindowRect(vs->gameObject().transform().Find("LocalPlayer")->gameObject());
  const auto opponent = WindowRect(vs->gameObject().transform().Find("Opponent")->gameObject());
  // The middle is at 270; one pixel of slack on either side absorbs the truncation to whole
  // pixels.
  EXPECT_LE(local[2], kWidth / 2 + 1);
  EXPECT_GE(opponent[0], kWidth / 2 - 1);
  int bars = 0;
  for (int y = 0; y < kHeight; ++y) {
    // Leaves rows 0 to 119 and 1080 to 1199, the two bars.
    if (y >= kBandTop && y < kBandBottom) continue;
    for (int x = 0; x < kWidth; ++x) bars += Lit(pixels.At(x, y)) ? 1 : 0;
  }
  EXPECT_EQ(bars, 0) << "nothing is drawn on the bars";
}

}  // namespace
