/*
 * Draws the day hub into an offscreen window and checks the captured pixels, then sends mouse and
 * key events through the same window. The path runs from a posted event through the display and
 * input to the HUD, with Step moving the frames on in between. Positions found in the canvas have
 * to be turned into window pixels first, because the window is taller than the game's picture and
 * has a bar above and below it. The display is opened before the HUD is built and closed after the
 * scene is cleared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/display/SdlDisplay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "flow/FlowContent.h"
#include "flow/hud/HudManager.h"
#include "screens/ScreensContent.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "tests/testing/Testing.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using engine::Color;
using engine::display::SdlDisplay;

// Narrower than 9:16: the device's screen is the 540x960 band from y 120 to 1080.
constexpr int kWidth = 540, kHeight = 1200, kBandTop = 120, kBandBottom = 1080;
// The background colour, used both to find the sky and to tell that something else covers it.
constexpr Color kSky{0.55f, 0.8f, 1, 1};

bool Near(Color a, Color b) {
  const auto off = [](float x, float y) { return std::abs(x - y) > 3.5f / 255; };
  return !off(a.r, b.r) && !off(a.g, b.g) && !off(a.b, b.b);
}

// The day hub as the game shows it, drawn in a window of SDL's offscreen driver.
class MainPlaceOnDisplayTest : public testing_support::DeviceTest {
 protected:
  MainPlaceOnDisplayTest() {
    m_display = SdlDisplay::OpenOffscreen(device(), kWidth, kHeight, m_why);
    screen_testing::LoadShippedTexts();
    RegisterFlowContent(device().catalogue());
    RegisterScreensContent(device().catalogue());
    m_hud = &HudManager::BuildCanvas(scene());
    TutorialManager::LoadXml("<TUTORIALS/>");
    PlayerData::instance()->bIsNewPlayer(false);
  }
  // A fatal assertion cannot be used in a constructor, so the result of opening is checked here.
  // On failure the test body is skipped, and m_why carries the reason into the message.
  void SetUp() override { ASSERT_TRUE(m_display) << "the display did not open: " << m_why; }
  // The scene goes first, so its objects are destroyed while the display still exists.
  void TearDown() override {
    scene().Clear();
    m_display.reset();
  }

  // The window pixel at the centre of a UI object.
  std::pair<int, int> WindowCentre(const engine::GameObject& object) const {
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre whatever the pivot.
    const auto corners = object.GetComponent<engine::ui::RectTransform>()->GetWorldCorners();
    const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    const engine::Vector2 screen = m_hud->GetComponent<engine::ui::Canvas>()->WorldToScreenPoint(centre);
    // Screen y grows upwards from the bottom of the band and window y grows downwards. Screen y 0
    // gives 1080 and screen y 960 gives 120.
    return {static_cast<int>(std::lround(screen.x)), kBandBottom - static_cast<int>(std::lround(screen.y))};
  }

  std::string m_why;
  std::unique_ptr<SdlDisplay> m_display;
  HudManager* m_hud = nullptr;
};

TEST_F(MainPlaceOnDisplayTest, TheBuildingsAreDrawnWhereTheHubPutsThemAndAClickOpensOne) {
  m_hud->ShowMainPlace();
  auto* hub = m_hud->GetHud<MainPlaceMenu>(GameHudType::mainPlace);
  ASSERT_NE(hub, nullptr);
  hub->CheckTutorialBatiments();
  Step(3);

  const SdlDisplay::Pixels pixels = m_display->Capture();
  EXPECT_TRUE(Near(pixels.At(kWidth / 2, kBandTop + 40), kSky)) << "the sky at the top of the band";
  for (const Batiment eBuilding : {Batiment::castle, Batiment::shop, Batiment::home, Batiment::collection}) {
    const auto [x, y] = WindowCentre(*hub->building(eBuilding));
    // The centre must lie inside the band before its colour counts: a black pixel of a bar is not
    // sky either and would pass the check below.
    ASSERT_GT(y, kBandTop) << qvEnumName(eBuilding);
    ASSERT_LT(y, kBandBottom) << qvEnumName(eBuilding);
    EXPECT_FALSE(Near(pixels.At(x, y), kSky)) << qvEnumName(eBuilding) << " is drawn at its place";
  }
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) {
    // Leaves 120 rows above the band and 120 below it, 240 * 540 = 129600 pixels, and each must be
    // exactly black.
    if (y >= kBandTop && y < kBandBottom) continue;
    for (int x = 0; x < kWidth; ++x) {
      const Color c = pixels.At(x, y);
      lit += c.r + c.g + c.b > 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(lit, 0) << "nothing is drawn on the bars";

  // A press and release of the mouse on the shop goes through input and the event system.
  EXPECT_FALSE(m_hud->IsPopupShown());
  const auto [x, y] = WindowCentre(*hub->building(Batiment::shop));
  m_display->PostMouseButton(x, y, true);
  // The press is handled in a step of its own before the release is posted, so the two do not
  // arrive in the same frame.
  Step();
  m_display->PostMouseButton(x, y, false);
  Step(3);
  const engine::GameObject* shop = m_hud->GetPopupObject(Batiment::shop);
  ASSERT_NE(shop, nullptr) << "the click opened no popup";
  EXPECT_TRUE(shop->activeInHierarchy());
  EXPECT_TRUE(m_hud->IsPopupShown());
}

TEST_F(MainPlaceOnDisplayTest, EscapeClosesTheBuildingsPopupAsATapBesideItDoesAndOtherwiseDoesNothing) {
  m_hud->ShowMainPlace();
  auto* hub = m_hud->GetHud<MainPlaceMenu>(GameHudType::mainPlace);
  ASSERT_NE(hub, nullptr);
  hub->CheckTutorialBatiments();
  Step(3);
  // Both key events are posted before stepping; the 30 steps then leave time for a popup to close.
  auto press = [&] {
    m_display->PostKey(SdlDisplay::Key::Escape, true);
    m_display->PostKey(SdlDisplay::Key::Escape, false);
    Step(30);
  };
  press();
  EXPECT_FALSE(m_hud->IsPopupShown()) << "nothing to close on the hub";
  EXPECT_TRUE(hub->gameObject().activeInHierarchy());

  m_hud->ShowPopup(Batiment::shop);
  Step(30);
  ASSERT_TRUE(m_hud->IsPopupShown());
  press();
  EXPECT_FALSE(m_hud->IsPopupShown()) << "the popup closed through its own close";
  EXPECT_FALSE(m_hud->GetPopupObject(Batiment::shop)->activeSelf());
  // Open again, the popup comes back as it would after a tap beside it.
  m_hud->ShowPopup(Batiment::shop);
  // Opening a second time shows that the close by Escape left nothing behind that would block the
  // popup.
  Step(30);
  EXPECT_TRUE(m_hud->IsPopupShown());
}

}  // namespace
