/*
 * Checks how a hub building chooses its picture and how a construction site plays its unlock. A
 * table sets the pictures, the time of day and the notification flag on a new building for each
 * row, then compares the sprite shown. The construction test follows the animator from the call to
 * the state it reaches.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "screens/main_place/MainPlaceBatiment.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using MainPlaceBatimentTest = screen_testing::ScreenTest;
using SpritePtr = MainPlaceBatiment::SpritePtr;

SpritePtr Picture(const char* sName) { return engine::ui::Sprite::Create(sName, 8, 8); }

// With no party running: day and night pictures, and the notification look when there is one.
TEST_F(MainPlaceBatimentTest, TheBuildingShowsItsPictureByDayNightAndNotification) {
  const SpritePtr day = Picture("day"), night = Picture("night"), dayNotif = Picture("dayN"),
                  nightNotif = Picture("nightN");
  // With four sprites the notification picks the second pair: night with a notification gives
  // nightN. With two there is no such pair, so {false, true, true} still gives day.
  struct Case {
    bool bFourSprites;
    bool bDay;
    bool bNotification;
    SpritePtr expected;
  } cases[] = {
      {true, true, false, day},        {true, false, false, night}, {true, true, true, dayNotif},
      {true, false, true, nightNotif}, {false, true, true, day},    {false, false, true, night},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bFourSprites) + std::to_string(c.bDay) + std::to_string(c.bNotification));
    // Each row gets its own building and destroys it at the end, so flags from one row cannot
    // affect the next.
    auto& batiment =
        *scene().Instantiate(MainPlaceBatiment::kTemplateName, &Hud().transform())->GetComponent<MainPlaceBatiment>();
    // The vector's order is the contract: day, night, then the same two with a notification.
    batiment.batimentSprites(c.bFourSprites ? std::vector<SpritePtr>{day, night, dayNotif, nightNotif}
                                            : std::vector<SpritePtr>{day, night});
    batiment.SetBatimentSprite(c.bDay);
    batiment.SetNotificationSprite(c.bNotification);
    EXPECT_EQ(batiment.batimentImage()->sprite(), c.expected);
    scene().Destroy(batiment.gameObject());
  }
}

TEST_F(MainPlaceBatimentTest, TheConstructionSitePlaysItsUnlock) {
  engine::GameObject& site = scene().CreateObject("Site", &Hud().transform());
  FxConstruction& fx = FxConstruction::AddTo(site);
  EXPECT_TRUE(fx.MissingFields().empty());
  Step();
  fx.PlayCompleteAnim();
  // The animator changes state when a frame runs, so the state is read after this step and not
  // straight after the call.
  Step();
  EXPECT_TRUE(fx.animator()->IsInState("Complete"));
}

}  // namespace
